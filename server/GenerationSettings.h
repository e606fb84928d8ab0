#pragma once

#include <chrono>
#include <string>

namespace orvalo {

/// The OpenAI-compatible chat-completions API lessons are generated with.
/// Unset `apiBaseUrl` means generation is not configured: started jobs fail
/// with a message saying so.
struct GenerationSettings {
    static constexpr const char* kUrlVariable = "ORVALO_LLM_URL";
    static constexpr const char* kModelVariable = "ORVALO_LLM_MODEL";
    static constexpr const char* kApiKeyVariable = "ORVALO_LLM_API_KEY";
    static constexpr const char* kTimeoutVariable = "ORVALO_LLM_TIMEOUT_SECONDS";

    /// Base address such as http://host:port/v1; requests go to <base>/chat/completions.
    std::string apiBaseUrl;
    std::string model;
    /// Sent as a bearer token; empty sends none. Never logged.
    std::string apiKey;
    std::chrono::seconds requestTimeout{120};

    bool configured() const { return !apiBaseUrl.empty(); }

    /// Reads the ORVALO_LLM_* variables; throws orvalo::Exception when the URL
    /// is set without a model or the timeout is not a positive number.
    static GenerationSettings fromEnvironment();
};

} // namespace orvalo
