#pragma once

// The UI engine's embedding interface as orvalo_team uses it: a C interface so
// that the engine library (the app's Qt Quick engine in the product, a GDI
// stand-in in the tests) can be built by any Windows compiler. The engine
// library lies beside the executable and is linked at load time.

#include <windows.h>

#include <stdbool.h>
#include <stdint.h>

#ifdef ORVALO_ENGINE_IMPLEMENTATION
#define ORVALO_ENGINE_EXPORT __declspec(dllexport)
#else
#define ORVALO_ENGINE_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OrvaloEngine* OrvaloEngineRef;
typedef struct OrvaloViewController* OrvaloViewControllerRef;
typedef struct OrvaloView* OrvaloViewRef;
typedef struct OrvaloPluginRegistrar* OrvaloPluginRegistrarRef;

/// What the engine runs. Paths are relative to the executable's folder; the
/// arguments are UTF-8, without the program's own path. The engine copies
/// everything it keeps.
typedef struct {
    const wchar_t* assetsPath;     ///< the engine's asset bundle folder
    const wchar_t* icuDataPath;    ///< the ICU data file
    const wchar_t* appLibraryPath; ///< the compiled app
    int argumentCount;
    const char* const* arguments;
} OrvaloEngineProject;

typedef void (*OrvaloFrameCallback)(void* userData);

/// Null when the engine cannot be made from the project.
ORVALO_ENGINE_EXPORT OrvaloEngineRef OrvaloEngineCreate(const OrvaloEngineProject* project);
/// Takes ownership of `engine`. Null when `engine` is null or the view cannot be made.
ORVALO_ENGINE_EXPORT OrvaloViewControllerRef OrvaloViewControllerCreate(int width, int height,
                                                                        OrvaloEngineRef engine);
/// Shuts the engine down and destroys its view.
ORVALO_ENGINE_EXPORT void OrvaloViewControllerDestroy(OrvaloViewControllerRef controller);
ORVALO_ENGINE_EXPORT OrvaloEngineRef OrvaloViewControllerGetEngine(OrvaloViewControllerRef controller);
ORVALO_ENGINE_EXPORT OrvaloViewRef OrvaloViewControllerGetView(OrvaloViewControllerRef controller);
ORVALO_ENGINE_EXPORT void OrvaloViewControllerForceRedraw(OrvaloViewControllerRef controller);
ORVALO_ENGINE_EXPORT HWND OrvaloViewGetHwnd(OrvaloViewRef view);

/// Offers a message of the top-level window. True when the engine handled it;
/// then `*result` is the window procedure's answer.
ORVALO_ENGINE_EXPORT bool OrvaloEngineHandleTopLevelWindowProc(OrvaloEngineRef engine, HWND window,
                                                               UINT message, WPARAM wparam,
                                                               LPARAM lparam, LRESULT* result);
/// Calls `callback` once, on the UI thread, when the next frame has been drawn.
ORVALO_ENGINE_EXPORT void OrvaloEngineSetNextFrameCallback(OrvaloEngineRef engine,
                                                           OrvaloFrameCallback callback,
                                                           void* userData);
ORVALO_ENGINE_EXPORT void OrvaloEngineReloadSystemFonts(OrvaloEngineRef engine);
/// Null when the engine knows no plugin of that name.
ORVALO_ENGINE_EXPORT OrvaloPluginRegistrarRef
OrvaloEngineGetRegistrarForPlugin(OrvaloEngineRef engine, const char* pluginName);

ORVALO_ENGINE_EXPORT UINT OrvaloGetDpiForMonitor(HMONITOR monitor);
/// Points the engine's own output streams at the process's current ones.
ORVALO_ENGINE_EXPORT void OrvaloEngineResyncOutputStreams(void);

// The native halves of the app's platform services, one registration entry
// each. True when the service is registered.
ORVALO_ENGINE_EXPORT bool OrvaloRegisterLocalDatabase(OrvaloPluginRegistrarRef registrar);
ORVALO_ENGINE_EXPORT bool OrvaloRegisterConnectivity(OrvaloPluginRegistrarRef registrar);
ORVALO_ENGINE_EXPORT bool OrvaloRegisterFileSelector(OrvaloPluginRegistrarRef registrar);
ORVALO_ENGINE_EXPORT bool OrvaloRegisterSpeechSynthesis(OrvaloPluginRegistrarRef registrar);
ORVALO_ENGINE_EXPORT bool OrvaloRegisterAudioRecorder(OrvaloPluginRegistrarRef registrar);
ORVALO_ENGINE_EXPORT bool OrvaloRegisterUrlLauncher(OrvaloPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
