#pragma once

#include "GenerationSettings.h"

#include <atomic>

#include <optional>
#include <string>

namespace orvalo {

/// A picture handed to the model as an image input.
struct PictureInput {
    std::string contentType;
    std::string base64;
};

/// One POST <base>/chat/completions of an OpenAI-compatible API (libcurl),
/// with the API key as a bearer token and the request's own timeout.
class ChatCompletionsClient {
public:
    /// A request under way is abandoned once `stopping` is set.
    ChatCompletionsClient(GenerationSettings settings, const std::atomic<bool>& stopping)
        : _settings(std::move(settings)), _stopping(stopping) {}

    /// The assistant's reply text. Throws GenerationFailure: Unavailable when the
    /// API cannot be reached, answers a failing status or runs out of time;
    /// UnusableReply when the reply is not a chat completion with text;
    /// Interrupted when stopping.
    std::string complete(const std::string& systemPrompt, const std::string& userPrompt,
                         const std::optional<PictureInput>& picture) const;

private:
    std::string _post(const std::string& body) const;

    GenerationSettings _settings;
    const std::atomic<bool>& _stopping;
};

} // namespace orvalo
