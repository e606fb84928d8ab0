#pragma once

#include <cstdint>

namespace orvalo {

/// What a request to the recogniser worker asks for. The voice-activity
/// commands load the detector (argument: the model path), feed it the next
/// part of the audio stream (argument: samples) and start a new stream.
enum class IsolateCommand : std::uint8_t {
    initialize,
    recognize,
    tts,
    dispose,
    initializeVoiceActivity,
    detectSpeech,
    resetVoiceActivity,
};

} // namespace orvalo
