#pragma once

namespace orvalo {

/// Gives the GUI program the console it was started from, so the app's log
/// lines appear there (or a console of its own under a debugger).
class ConsoleAttachment {
public:
    static void attach();
};

} // namespace orvalo
