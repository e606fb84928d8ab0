#pragma once

#include "WindowTheme.h"

#include <windows.h>

#include <string>

namespace orvalo {

/// A top-level window of its own class: hidden when created, sized for the
/// DPI of its monitor, its frame following the user's theme, its one child
/// content window filling the client area. Subclasses add behaviour through
/// OnCreate, OnDestroy and messageHandler.
class Win32Window {
public:
    /// A position or size in units of 96 DPI.
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    explicit Win32Window(WindowTheme theme = WindowTheme());
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    /// Creates the native window, hidden, at `origin` with `size` scaled to the
    /// DPI of the monitor nearest to `origin`. False when the native window
    /// cannot be made or OnCreate fails.
    bool create(const std::wstring& title, Point origin, Size size);
    /// Destroys the native window, if any. Safe to call more than once.
    void destroy();
    /// When set, destroying the window ends the message loop (quit code 0).
    void setQuitOnClose(bool quitOnClose) { _quitOnClose = quitOnClose; }

    HWND handle() const { return _window; }
    RECT clientArea() const;

    /// `value` in units of 96 DPI at `dpi`, truncated toward zero.
    static int scaleToDpi(int value, UINT dpi);
    /// The window class's name; one class serves every window of the process.
    static const wchar_t* className();

protected:
    /// Every message after the window's creation message. The default handles
    /// destroy, DPI change, size, activation and colourisation changes.
    virtual LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    /// Called once the native window exists; false fails creation.
    virtual bool OnCreate();
    /// Called when the window is destroyed; may run more than once.
    virtual void OnDestroy();

    /// Makes `content` the child window that fills the client area.
    void setChildContent(HWND content);

private:
    static LRESULT CALLBACK _windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    bool _quitOnClose = false;
    HWND _window = nullptr;
    HWND _childContent = nullptr;
    WindowTheme _theme;
};

} // namespace orvalo
