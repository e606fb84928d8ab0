/*
 * Gives each AnswerWay value a fixed text of the form "AnswerWay.<name>", and "AnswerWay.Unknown"
 * for any value outside its enumerators.
 */
#include "AnswerWay.h"

namespace orvalo {

std::string toString(AnswerWay way) {
    switch (way) {
    case AnswerWay::VoiceUnaided:
        return "AnswerWay.VoiceUnaided";
    case AnswerWay::VoiceAfterReveal:
        return "AnswerWay.VoiceAfterReveal";
    case AnswerWay::SelectedByHand:
        return "AnswerWay.SelectedByHand";
    case AnswerWay::Skipped:
        return "AnswerWay.Skipped";
    }
    return "AnswerWay.Unknown";
}

} // namespace orvalo
