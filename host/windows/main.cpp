// orvalo_team on Windows: opens the main window, starts the UI engine with the
// compiled app and the command line, and runs the message loop until the
// window is closed. Exit status 0 after a normal close, 1 when the window or
// the engine cannot be created.

#include "CommandLineArguments.h"
#include "ConsoleAttachment.h"
#include "EngineProject.h"
#include "HostWindow.h"

#include <windows.h>

#include <objbase.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    orvalo::ConsoleAttachment::attach();
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    const orvalo::EngineProject project(L"data", orvalo::CommandLineArguments::ofProcess());
    orvalo::HostWindow window(project);
    if (!window.create(L"orvalo_team", {10, 10}, {1280, 720})) {
        window.destroy();
        return EXIT_FAILURE;
    }
    window.setQuitOnClose(true);

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::CoUninitialize();
    window.destroy();
    return EXIT_SUCCESS;
}
