/*
 * Builds GenerationSettings from environment variables, rejecting a URL without a model and any
 * timeout that is not a positive whole number.
 */
#include "GenerationSettings.h"

#include "Support/Exception.h"

#include <cstdlib>

namespace orvalo {
namespace {

// An unset variable reads as "", the same as one set empty.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

GenerationSettings GenerationSettings::fromEnvironment() {
    GenerationSettings settings;
    settings.apiBaseUrl = environment(kUrlVariable);
    settings.model = environment(kModelVariable);
    settings.apiKey = environment(kApiKeyVariable);
    if (settings.configured() && settings.model.empty())
        throw Exception(std::string(kModelVariable) + " must name the model when " + kUrlVariable + " is set");
    if (const std::string timeout = environment(kTimeoutVariable); !timeout.empty()) {
        char* end = nullptr;
        // The whole text must be digits: "30" gives 30 s; "30s" stops at 's' and "0" is not
        // positive, so both throw. An empty value keeps the default of 120 s.
        const long long seconds = std::strtoll(timeout.c_str(), &end, 10);
        if (*end != '\0' || seconds <= 0)
            throw Exception(std::string(kTimeoutVariable) + " needs a whole number of seconds, got '" + timeout + "'");
        settings.requestTimeout = std::chrono::seconds(seconds);
    }
    return settings;
}

} // namespace orvalo
