#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace orvalo::test {

/// What one run of orvalo_team.exe left behind.
struct HostRun {
    DWORD exitStatus = 0;
    /// The top-level window was seen visible (and `user` ran on it).
    bool windowShown = false;
    /// The stand-in engine's record, one entry per line.
    std::vector<std::string> record;
    /// What the program wrote to standard output, one entry per line.
    std::vector<std::string> output;
};

/// Starts orvalo_team.exe from this test's folder with `arguments` (already
/// quoted as a command line) and ORVALO_STANDIN_FAIL set to `fail`, waits for
/// its window to become visible, lets `user` act on it like a user would, and
/// waits for the program to end. A program still running after the waits is
/// ended and reported with status STILL_ACTIVE.
HostRun runHost(const std::wstring& arguments, const std::string& fail,
                const std::function<void(HWND window)>& user);

/// What a user does by default: closes the window.
void closeWindow(HWND window);

} // namespace orvalo::test
