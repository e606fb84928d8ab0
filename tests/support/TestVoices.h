#pragma once

#include "MouthAndEars/TtsVoice.h"

#include <memory>
#include <string>

namespace orvalo::test {

/// A synthesiser voice with just the two attributes the app relies on.
inline TtsVoicePtr voiceNamed(const std::string& name, const std::string& locale = "en-US") {
    auto voice = std::make_shared<TtsVoice>();
    voice->name = name;
    voice->locale = locale;
    voice->attributes = {{"name", name}, {"locale", locale}};
    return voice;
}

} // namespace orvalo::test
