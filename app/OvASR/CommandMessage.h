#pragma once

#include "IsolateCommand.h"
#include "OvRecognizeInput.h"
#include "OvSherpaOnnxASRConfig.h"

#include <string>
#include <variant>

namespace orvalo {

/// The body of a request: the configuration for initialize, the input for
/// recognize, the text for tts, nothing for dispose.
struct CommandMessage {
    using Argument = std::variant<std::monostate, OvSherpaOnnxASRConfig, OvRecognizeInput, std::string>;

    IsolateCommand command = IsolateCommand::dispose;
    Argument argument;
};

} // namespace orvalo
