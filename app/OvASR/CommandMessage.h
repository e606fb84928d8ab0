#pragma once

#include "IsolateCommand.h"
#include "OvRecognizeInput.h"
#include "OvSherpaOnnxASRConfig.h"

#include <string>
#include <variant>

namespace orvalo {

/// The body of a request: the configuration for initialize, the input for
/// recognize and detectSpeech, the text for tts, the model path for
/// initializeVoiceActivity, nothing for dispose and resetVoiceActivity.
struct CommandMessage {
    using Argument = std::variant<std::monostate, OvSherpaOnnxASRConfig, OvRecognizeInput, std::string>;

    IsolateCommand command = IsolateCommand::dispose;
    Argument argument;
};

} // namespace orvalo
