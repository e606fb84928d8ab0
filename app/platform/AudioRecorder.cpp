/*
 * Gives each AudioEncoder value its lower camel-case name for log lines and messages.
 */
#include "AudioRecorder.h"

namespace orvalo {

std::string toString(AudioEncoder encoder) {
    switch (encoder) {
    case AudioEncoder::AacLc:
        return "aacLc";
    case AudioEncoder::AacEld:
        return "aacEld";
    case AudioEncoder::AacHe:
        return "aacHe";
    case AudioEncoder::AmrNb:
        return "amrNb";
    case AudioEncoder::AmrWb:
        return "amrWb";
    case AudioEncoder::Opus:
        return "opus";
    case AudioEncoder::Flac:
        return "flac";
    case AudioEncoder::Wav:
        return "wav";
    case AudioEncoder::Pcm16bits:
        return "pcm16bits";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

} // namespace orvalo
