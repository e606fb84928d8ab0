#include "AnswerEvent.h"

namespace orvalo {

std::string toString(AnswerEvent event) {
    switch (event) {
    case AnswerEvent::AnswerFromAsrWithoutHelp:
        return "AnswerEvent.AnswerFromAsrWithoutHelp";
    case AnswerEvent::AnswerFromAsrWithHelp:
        return "AnswerEvent.AnswerFromAsrWithHelp";
    case AnswerEvent::ShowAnswerClicked:
        return "AnswerEvent.ShowAnswerClicked";
    case AnswerEvent::SayAnswerClicked:
        return "AnswerEvent.SayAnswerClicked";
    case AnswerEvent::AnswerSelectedManually:
        return "AnswerEvent.AnswerSelectedManually";
    }
    return "AnswerEvent.Unknown";
}

} // namespace orvalo
