#pragma once

#include "platform/SpeechSynthesizer.h"

#include <memory>

namespace orvalo {

/// One synthesiser voice. `keyAttrs` ("name", "locale") identifies it to the
/// synthesiser and in the preferences; voices themselves compare by identity.
struct TtsVoice {
    SpeechSynthesizer::VoiceAttributes attributes;
    std::string name;
    std::string locale;

    SpeechSynthesizer::VoiceAttributes keyAttrs() const { return {{"name", name}, {"locale", locale}}; }
    /// keyAttrs as JSON, "name" first: {"name":"...","locale":"..."}.
    std::string keyAttrsJson() const;
};

using TtsVoicePtr = std::shared_ptr<TtsVoice>;

} // namespace orvalo
