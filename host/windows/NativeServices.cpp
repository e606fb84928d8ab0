/*
 * Registers the app's native services with the engine from a fixed table, in table order. Each
 * entry pairs a description for the log with the plugin name asked of the engine and its
 * registration function. A missing registrar or a false result is logged, and the loop moves on to
 * the next entry.
 */
#include "NativeServices.h"

#include "Support/Log.h"

#include <string>

namespace orvalo {

namespace {

// description is used only in log lines; pluginName is the key passed to the engine.
struct NativeService {
    const char* description;
    const char* pluginName;
    bool (*registerWith)(OrvaloPluginRegistrarRef registrar);
};

// In the order the app expects them. Not constexpr: imported addresses are
// known only once the engine library is loaded.
const NativeService kServices[] = {
    {"local database", "local_database", OrvaloRegisterLocalDatabase},
    {"network connectivity", "connectivity", OrvaloRegisterConnectivity},
    {"file selection", "file_selector", OrvaloRegisterFileSelector},
    {"speech synthesis", "speech_synthesis", OrvaloRegisterSpeechSynthesis},
    {"audio recording", "audio_recorder", OrvaloRegisterAudioRecorder},
    {"URL launching", "url_launcher", OrvaloRegisterUrlLauncher},
};

// This produces, for example, "Native service file selection not registered: its registration
// failed".
void logFailure(const char* service, const char* reason) {
    log(std::string("Native service ") + service + " not registered: " + reason);
}

} // namespace

void NativeServices::registerAll(OrvaloEngineRef engine) {
    for (const NativeService& service : kServices) {
        OrvaloPluginRegistrarRef registrar =
            OrvaloEngineGetRegistrarForPlugin(engine, service.pluginName);
        if (!registrar)
            logFailure(service.description, "the engine has no registrar for it");
        else if (!service.registerWith(registrar))
            logFailure(service.description, "its registration failed");
    }
}

} // namespace orvalo
