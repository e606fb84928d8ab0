/*
 * Creates and runs top-level windows that share one window class. create registers the class on
 * first use, sizes the window for its monitor's DPI and passes the object to CreateWindowExW.
 * _windowProc binds the object to the handle at WM_NCCREATE, sends later messages to the virtual
 * messageHandler, and at WM_NCDESTROY unbinds it and unregisters the class once no window is left.
 * The handle is cleared before DestroyWindow runs, so calling destroy from WM_DESTROY, from the
 * destructor or a second time never destroys the same native window twice.
 */
#include "Win32Window.h"

#include "OrvaloEngine.h"
#include "resource.h"

#include <utility>

namespace orvalo {

namespace {

constexpr UINT kBaseDpi = 96;

// Process-wide: the class is registered by the first window and unregistered
// when the last native window is gone.
int liveWindows = 0;
bool classRegistered = false;

// Does nothing once registered; if RegisterClassW fails the flag stays false, so the next create
// tries again.
void registerWindowClass(WNDPROC procedure) {
    if (classRegistered)
        return;
    WNDCLASSW windowClass{};
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = Win32Window::className();
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.lpfnWndProc = procedure;
    classRegistered = ::RegisterClassW(&windowClass) != 0;
}

void unregisterWindowClass() {
    // If unregistering fails the flag stays set, so later windows reuse the class that is still
    // registered.
    if (classRegistered && ::UnregisterClassW(Win32Window::className(), ::GetModuleHandleW(nullptr)))
        classRegistered = false;
}

// Windows 10 1607 scales the non-client area only when asked; older systems
// lack the call, so it is looked up rather than linked.
void enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
}

// Null before WM_NCCREATE has stored the object and after WM_NCDESTROY has cleared it.
Win32Window* windowOf(HWND window) {
    return reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

} // namespace

Win32Window::Win32Window(WindowTheme theme) : _theme(std::move(theme)) {}

Win32Window::~Win32Window() { destroy(); }

const wchar_t* Win32Window::className() { return L"OrvaloTeamWindow"; }

// For example, 1280 at 144 DPI gives 1920, and 10 at 120 DPI gives 12.5, truncated to 12.
int Win32Window::scaleToDpi(int value, UINT dpi) {
    return static_cast<int>(value * (static_cast<double>(dpi) / kBaseDpi));
}

bool Win32Window::create(const std::wstring& title, Point origin, Size size) {
    // Any window created earlier is torn down first, so one object owns at most one native window.
    destroy();
    registerWindowClass(_windowProc);

    const POINT originPoint{origin.x, origin.y};
    const UINT dpi =
        OrvaloGetDpiForMonitor(::MonitorFromPoint(originPoint, MONITOR_DEFAULTTONEAREST));
    // Without WS_VISIBLE the window starts hidden; `this` is passed as the creation parameter that
    // _windowProc reads at WM_NCCREATE.
    HWND window = ::CreateWindowExW(0, className(), title.c_str(), WS_OVERLAPPEDWINDOW,
                                    scaleToDpi(origin.x, dpi), scaleToDpi(origin.y, dpi),
                                    scaleToDpi(size.width, dpi), scaleToDpi(size.height, dpi),
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    // A false from OnCreate reports failure but leaves the native window in place; the caller's
    // destroy removes it.
    _theme.apply(window);
    return OnCreate();
}

void Win32Window::destroy() {
    OnDestroy();
    if (HWND window = std::exchange(_window, nullptr))
        ::DestroyWindow(window);
}

RECT Win32Window::clientArea() const {
    RECT area{};
    ::GetClientRect(_window, &area);
    return area;
}

void Win32Window::setChildContent(HWND content) {
    _childContent = content;
    ::SetParent(content, _window);
    const RECT area = clientArea();
    ::MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    ::SetFocus(content);
}

bool Win32Window::OnCreate() { return true; }

void Win32Window::OnDestroy() {}

LRESULT CALLBACK Win32Window::_windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* creation = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* that = static_cast<Win32Window*>(creation->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(that));
        enableNonClientDpiScaling(window);
        // _window is set here, inside CreateWindowExW, so handlers that run before that call
        // returns already see the handle.
        that->_window = window;
        ++liveWindows;
    } else if (Win32Window* that = windowOf(window)) {
        if (message != WM_NCDESTROY)
            return that->messageHandler(window, message, wparam, lparam);
        // The last message: only now is the native window gone, so only now
        // can the class be unregistered.
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (--liveWindows == 0)
            unregisterWindowClass();
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so the destroy call below only runs OnDestroy and does not call
        // DestroyWindow on a window that is already being destroyed.
        _window = nullptr;
        destroy();
        if (_quitOnClose)
            ::PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // lParam of WM_DPICHANGED points at the rectangle Windows proposes for the new DPI;
        // adopting it rescales the window.
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (_childContent) {
            const RECT area = clientArea();
            ::MoveWindow(_childContent, area.left, area.top, area.right - area.left,
                         area.bottom - area.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (_childContent)
            ::SetFocus(_childContent);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        _theme.apply(window);
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

} // namespace orvalo
