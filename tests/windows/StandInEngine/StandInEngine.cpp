// A stand-in for the UI engine: implements the embedding interface with a GDI
// view that draws numbered frames, and records what the host asks of it.

#include "OrvaloEngine.h"
#include "StandInRecord.h"

#include <shellscalingapi.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using orvalo::test::StandInRecord;

// Implements the embedding interface from OrvaloEngine.h for the host tests, without any real UI.
// OrvaloEngineCreate logs the project and builds an engine with one registrar per plugin.
// OrvaloViewControllerCreate takes ownership of that engine and creates a message-only child
// window whose procedure draws numbered frames into a bitmap. Every call the host makes is
// appended to the record through StandInRecord::write. Tokens in ORVALO_STANDIN_FAIL make chosen
// steps fail: "engine", "registrar:NAME" and "register:NAME". A frame callback fires once, on the
// next render, with the root window's state logged before and after it.
struct OrvaloPluginRegistrar {
    std::string pluginName;
};

// nextFrame is a one-shot callback that render clears before calling it. The registrars are keyed
// by plugin name, and a name that is absent makes OrvaloEngineGetRegistrarForPlugin return null.
struct OrvaloEngine {
    OrvaloFrameCallback nextFrame = nullptr;
    void* nextFrameUserData = nullptr;
    std::map<std::string, std::unique_ptr<OrvaloPluginRegistrar>> registrars;
};

// frame is the last rendered bitmap; the view owns it, render replaces it and
// OrvaloViewControllerDestroy deletes it. engine points at the controller's engine and does not
// own it.
struct OrvaloView {
    HWND window = nullptr;
    HBITMAP frame = nullptr;
    int framesDrawn = 0;
    OrvaloEngine* engine = nullptr;
};

// The view is a member, not a pointer, so its address stays fixed for the controller's whole life;
// that address is what the window keeps in GWLP_USERDATA.
struct OrvaloViewController {
    std::unique_ptr<OrvaloEngine> engine;
    OrvaloView view;
};

namespace {

// Posted rather than sent, both by WM_SIZE and by OrvaloViewControllerForceRedraw, so drawing runs
// later from the message loop and not inside the caller.
constexpr UINT kRenderMessage = WM_APP + 1;
constexpr wchar_t kViewClass[] = L"OrvaloStandInView";
// Set by DllMain on process attach, and used as the hInstance of both the class and the window.
HINSTANCE module = nullptr;

std::string utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The first call counts the terminating null, so the string holds size - 1 characters; for
    // L"ab" size is 3 and the string has 2. When the conversion fails, size is 0 and the result is
    // empty.
    std::string converted(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    return converted;
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Describes the root window the view sits under, for example "visible=1 origin=10,10
// size=320x200".
std::string hostState(HWND view) {
    HWND host = ::GetAncestor(view, GA_ROOT);
    RECT frame{};
    ::GetWindowRect(host, &frame);
    return "visible=" + std::to_string(::IsWindowVisible(host) ? 1 : 0) + " origin=" +
           std::to_string(frame.left) + "," + std::to_string(frame.top) +
           " size=" + sizeText(frame.right - frame.left, frame.bottom - frame.top);
}

// Draws the next frame into the view's bitmap; the first one after a callback
// was set is reported to the host.
void render(OrvaloView& view) {
    RECT area{};
    ::GetClientRect(view.window, &area);
    // The size is clamped to at least 1 so CreateCompatibleBitmap gets a positive size even before
    // the view has been sized.
    const int width = area.right > 0 ? area.right : 1;
    const int height = area.bottom > 0 ? area.bottom : 1;
    HDC screen = ::GetDC(view.window);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP frame = ::CreateCompatibleBitmap(screen, width, height);
    // The bitmap is drawn through a memory DC and deselected before it is stored, because WM_PAINT
    // selects it into a DC of its own.
    HGDIOBJ previous = ::SelectObject(memory, frame);
    HBRUSH background = ::CreateSolidBrush(RGB(0x60, 0x7D, 0x8B));
    ::FillRect(memory, &area, background);
    ::DeleteObject(background);
    // Pre-incremented, so the first frame is numbered 1.
    const std::wstring caption = L"stand-in engine, frame " + std::to_wstring(++view.framesDrawn);
    ::SetBkMode(memory, TRANSPARENT);
    ::SetTextColor(memory, RGB(255, 255, 255));
    ::DrawTextW(memory, caption.c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
    ::ReleaseDC(view.window, screen);
    // The old frame is freed only after the new one is complete, so WM_PAINT always has a bitmap
    // to copy.
    if (view.frame)
        ::DeleteObject(view.frame);
    view.frame = frame;
    ::InvalidateRect(view.window, nullptr, FALSE);

    // The callback is cleared before it runs, so it fires exactly once. A callback that installs a
    // new one through OrvaloEngineSetNextFrameCallback keeps it for the following frame.
    if (auto callback = std::exchange(view.engine->nextFrame, nullptr)) {
        StandInRecord::write("frame " + std::to_string(view.framesDrawn) + " drawn: host " +
                             hostState(view.window));
        callback(view.engine->nextFrameUserData);
        StandInRecord::write("after the frame callback: host " + hostState(view.window));
    }
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages that arrive during CreateWindowExW, before the pointer is stored, find null and go
    // to default handling.
    auto* view = reinterpret_cast<OrvaloView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!view)
        return ::DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
    case kRenderMessage:
        render(*view);
        return 0;
    case WM_SIZE:
        StandInRecord::write("view size " + sizeText(LOWORD(lparam), HIWORD(lparam)));
        ::PostMessageW(window, kRenderMessage, 0, 0);
        return 0;
    // Copies the stored frame to the window. With no frame yet, BeginPaint and EndPaint still
    // validate the region, so WM_PAINT does not repeat.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC target = ::BeginPaint(window, &paint);
        if (view->frame) {
            HDC memory = ::CreateCompatibleDC(target);
            HGDIOBJ previous = ::SelectObject(memory, view->frame);
            RECT area{};
            ::GetClientRect(window, &area);
            ::BitBlt(target, 0, 0, area.right, area.bottom, memory, 0, 0, SRCCOPY);
            ::SelectObject(memory, previous);
            ::DeleteDC(memory);
        }
        ::EndPaint(window, &paint);
        return 0;
    }
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void registerViewClass() {
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = viewProc;
    viewClass.hInstance = module;
    viewClass.lpszClassName = kViewClass;
    viewClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&viewClass);
}

// Logs the registrar's own plugin name next to the requested one, so a test can see which
// registrar the host passed. It reports failure when "register:NAME" is listed.
bool registerService(const char* pluginName, OrvaloPluginRegistrarRef registrar) {
    StandInRecord::write(std::string("register ") + pluginName + " with the registrar of " +
                         registrar->pluginName);
    return !StandInRecord::failing(std::string("register:") + pluginName);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        module = instance;
    return TRUE;
}

// Ownership of the returned engine passes to the caller, and then to the controller made from it.
// Null is returned when "engine" is listed.
OrvaloEngineRef OrvaloEngineCreate(const OrvaloEngineProject* project) {
    StandInRecord::write("engine assets=" + utf8(project->assetsPath) +
                         " icu=" + utf8(project->icuDataPath) + " app=" + utf8(project->appLibraryPath) +
                         " arguments=" + std::to_string(project->argumentCount));
    for (int i = 0; i < project->argumentCount; ++i)
        StandInRecord::write("argument " + std::to_string(i) + " " + orvalo::test::hexOf(project->arguments[i]));
    if (StandInRecord::failing("engine"))
        return nullptr;
    auto engine = std::make_unique<OrvaloEngine>();
    // A registrar is left out for each plugin listed as "registrar:NAME".
    for (const char* plugin : {"local_database", "connectivity", "file_selector", "speech_synthesis",
                               "audio_recorder", "url_launcher"}) {
        if (!StandInRecord::failing(std::string("registrar:") + plugin))
            engine->registrars[plugin] =
                std::make_unique<OrvaloPluginRegistrar>(OrvaloPluginRegistrar{plugin});
    }
    return engine.release();
}

// A null engine returns null before anything is logged. Once the controller owns the engine, a
// failed window creation returns null and deletes the engine along with the controller.
OrvaloViewControllerRef OrvaloViewControllerCreate(int width, int height, OrvaloEngineRef engine) {
    if (!engine)
        return nullptr;
    StandInRecord::write("controller " + sizeText(width, height));
    registerViewClass();
    auto controller = std::make_unique<OrvaloViewController>();
    controller->engine.reset(engine);
    controller->view.engine = engine;
    // HWND_MESSAGE makes this a message-only window until it gets another parent.
    controller->view.window = ::CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                                width, height, HWND_MESSAGE, nullptr, module, nullptr);
    if (!controller->view.window)
        return nullptr;
    ::SetWindowLongPtrW(controller->view.window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(&controller->view));
    return controller.release();
}

// The window is destroyed before the controller is deleted, so viewProc never reads a view that
// has been freed.
void OrvaloViewControllerDestroy(OrvaloViewControllerRef controller) {
    StandInRecord::write("controller destroyed");
    ::DestroyWindow(controller->view.window);
    if (controller->view.frame)
        ::DeleteObject(controller->view.frame);
    delete controller;
}

OrvaloEngineRef OrvaloViewControllerGetEngine(OrvaloViewControllerRef controller) {
    return controller->engine.get();
}

OrvaloViewRef OrvaloViewControllerGetView(OrvaloViewControllerRef controller) {
    return &controller->view;
}

void OrvaloViewControllerForceRedraw(OrvaloViewControllerRef controller) {
    ::PostMessageW(controller->view.window, kRenderMessage, 0, 0);
}

HWND OrvaloViewGetHwnd(OrvaloViewRef view) { return view->window; }

// Only kEngineHandledMessage is claimed, answered with kEngineHandledResult; false hands every
// other message back to the host.
bool OrvaloEngineHandleTopLevelWindowProc(OrvaloEngineRef, HWND, UINT message, WPARAM, LPARAM,
                                          LRESULT* result) {
    if (message != orvalo::test::kEngineHandledMessage)
        return false;
    *result = orvalo::test::kEngineHandledResult;
    return true;
}

// A new call replaces any pending callback, and a null callback cancels it.
void OrvaloEngineSetNextFrameCallback(OrvaloEngineRef engine, OrvaloFrameCallback callback,
                                      void* userData) {
    engine->nextFrame = callback;
    engine->nextFrameUserData = userData;
}

void OrvaloEngineReloadSystemFonts(OrvaloEngineRef) { StandInRecord::write("system fonts reloaded"); }

OrvaloPluginRegistrarRef OrvaloEngineGetRegistrarForPlugin(OrvaloEngineRef engine,
                                                           const char* pluginName) {
    const auto found = engine->registrars.find(pluginName);
    return found == engine->registrars.end() ? nullptr : found->second.get();
}

// Returns the horizontal effective DPI of the monitor. If the query fails, it falls back to
// LOGPIXELSX of the screen DC.
UINT OrvaloGetDpiForMonitor(HMONITOR monitor) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (SUCCEEDED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return dpiX;
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

void OrvaloEngineResyncOutputStreams(void) { StandInRecord::write("output streams resynchronised"); }

// The six registration entries: each records which registrar it was given.
#define ORVALO_STAND_IN_SERVICE(entry, pluginName) \
    bool entry(OrvaloPluginRegistrarRef registrar) { return registerService(pluginName, registrar); }

// Each entry returns registerService's result, so it is false only when its "register:NAME" token
// is listed.
ORVALO_STAND_IN_SERVICE(OrvaloRegisterLocalDatabase, "local_database")
ORVALO_STAND_IN_SERVICE(OrvaloRegisterConnectivity, "connectivity")
ORVALO_STAND_IN_SERVICE(OrvaloRegisterFileSelector, "file_selector")
ORVALO_STAND_IN_SERVICE(OrvaloRegisterSpeechSynthesis, "speech_synthesis")
ORVALO_STAND_IN_SERVICE(OrvaloRegisterAudioRecorder, "audio_recorder")
ORVALO_STAND_IN_SERVICE(OrvaloRegisterUrlLauncher, "url_launcher")
