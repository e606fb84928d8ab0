/*
 * Hosts the engine in a Win32 window. OnCreate makes the engine and its view controller from the
 * project, registers the native services, embeds the view and asks for the window to be shown
 * after the first frame. messageHandler offers every message to the engine first, and OnDestroy
 * releases the controller.
 */
#include "HostWindow.h"

#include "NativeServices.h"

namespace orvalo {

namespace {

// Frame callback: receives the window handle as user data and shows the window.
void showWindow(void* window) { ::ShowWindow(static_cast<HWND>(window), SW_SHOWNORMAL); }

} // namespace

HostWindow::HostWindow(const EngineProject& project, WindowTheme theme)
    : Win32Window(std::move(theme)), _project(project) {}

// The engine goes down with the window, before the project it was made from.
HostWindow::~HostWindow() { destroy(); }

bool HostWindow::OnCreate() {
    const RECT area = clientArea();
    // This struct lives only during OnCreate; the engine copies whatever it keeps from it.
    const OrvaloEngineProject project = _project.toEngine();
    // A null engine makes the controller null too, so a single check covers both failures.
    _controller.reset(OrvaloViewControllerCreate(area.right - area.left, area.bottom - area.top,
                                                 OrvaloEngineCreate(&project)));
    if (!_controller)
        return false;
    OrvaloEngineRef engine = OrvaloViewControllerGetEngine(_controller.get());
    OrvaloViewRef view = OrvaloViewControllerGetView(_controller.get());
    if (!engine || !view)
        return false;
    NativeServices::registerAll(engine);
    setChildContent(OrvaloViewGetHwnd(view));
    // The window stays hidden until the first drawn frame, then showWindow shows it.
    OrvaloEngineSetNextFrameCallback(engine, showWindow, handle());
    OrvaloViewControllerForceRedraw(_controller.get());
    return true;
}

void HostWindow::OnDestroy() { _controller.reset(); }

LRESULT HostWindow::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (_controller) {
        LRESULT result = 0;
        if (OrvaloEngineHandleTopLevelWindowProc(OrvaloViewControllerGetEngine(_controller.get()),
                                                 window, message, wparam, lparam, &result))
            return result;
    }
    // Font changes are passed on even when the engine handled nothing, so it picks up newly
    // installed fonts.
    if (message == WM_FONTCHANGE && _controller)
        OrvaloEngineReloadSystemFonts(OrvaloViewControllerGetEngine(_controller.get()));
    return Win32Window::messageHandler(window, message, wparam, lparam);
}

} // namespace orvalo
