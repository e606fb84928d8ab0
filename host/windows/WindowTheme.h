#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace orvalo {

/// Follows the user's app mode: a dark window frame when "AppsUseLightTheme"
/// is 0, a light one otherwise, and the frame left alone when it is unset.
class WindowTheme {
public:
    /// Asks the desktop window manager for a dark (true) or light frame.
    using DarkFrameSetter = std::function<void(HWND window, bool dark)>;

    /// The real one: DwmSetWindowAttribute with the immersive dark mode attribute.
    WindowTheme();
    explicit WindowTheme(DarkFrameSetter setDarkFrame);

    void apply(HWND window) const;

    /// The value of "AppsUseLightTheme" for the current user, if it can be read.
    static std::optional<DWORD> appsUseLightTheme();

private:
    DarkFrameSetter _setDarkFrame;
};

} // namespace orvalo
