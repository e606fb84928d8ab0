#pragma once

#include <Qt>

#include <functional>
#include <optional>

namespace orvalo {

class MouthAndEars;

/// Keeps a screen's listening to the time the application is in the foreground:
/// listening stops when the application goes to the background and starts again
/// when the application is active again.
class ForegroundListening {
public:
    /// Hidden or suspended. On a desktop, Qt::ApplicationInactive only means that
    /// another window (a dictionary beside ours) has the focus: the learner is still here.
    static bool isInBackground(Qt::ApplicationState state);

    /// Starts listening with `start` now or, in the background, once the application is active again.
    void listen(std::function<void()> start);
    /// Stops `mouth` listening in the background; back in the foreground, starts
    /// again what was held back or stopped, unless `mouth` speaks meanwhile.
    void applicationStateChanged(Qt::ApplicationState state, MouthAndEars& mouth);

private:
    std::optional<Qt::ApplicationState> _state;
    /// How listening was last started.
    std::function<void()> _start;
    bool _listenOnReturn = false;
};

} // namespace orvalo
