#include "LessonSummary.h"

namespace orvalo {

void LessonSummary::count(AnswerWay way) {
    switch (way) {
    case AnswerWay::VoiceUnaided:
        ++_withoutHelp;
        break;
    case AnswerWay::VoiceAfterReveal:
        ++_withHelp;
        break;
    case AnswerWay::SelectedByHand:
        ++_byHand;
        break;
    case AnswerWay::Skipped:
        break; // not answered: counted in no line
    }
}

} // namespace orvalo
