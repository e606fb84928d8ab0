#pragma once

#include "EngineProject.h"
#include "OrvaloEngine.h"
#include "Win32Window.h"

#include <memory>

namespace orvalo {

/// The main window: hosts the engine's view as its child content, shows
/// itself when the engine has drawn its first frame and shuts the engine down
/// when it is destroyed.
class HostWindow : public Win32Window {
public:
    /// `project` must outlive the window.
    explicit HostWindow(const EngineProject& project, WindowTheme theme = WindowTheme());
    ~HostWindow() override;

protected:
    bool OnCreate() override;
    void OnDestroy() override;
    LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    struct ControllerRelease {
        void operator()(OrvaloViewController* controller) const {
            OrvaloViewControllerDestroy(controller);
        }
    };

    const EngineProject& _project;
    std::unique_ptr<OrvaloViewController, ControllerRelease> _controller;
};

} // namespace orvalo
