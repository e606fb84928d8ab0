#pragma once

namespace orvalo {

/// Keeps the display from sleeping while a talking screen is open.
class DisplayKeepAwake {
public:
    /// Releases the request if it is still held.
    virtual ~DisplayKeepAwake() = default;

    /// Asks the desktop to keep the display awake; a refusal is logged, never thrown.
    virtual void keepAwake() = 0;
    /// Lets the display sleep again; harmless when nothing is held.
    virtual void release() = 0;
};

} // namespace orvalo
