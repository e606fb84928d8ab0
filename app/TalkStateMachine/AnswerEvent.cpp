/*
 * Maps each AnswerEvent to a log name and to the timing field of a LessonProgressAnswer that it
 * fills.
 */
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
    // Reached only for a value outside the listed enumerators, such as one made by a cast.
    return "AnswerEvent.Unknown";
}

void writeTime(LessonProgressAnswer& times, AnswerEvent event, std::int64_t elapsedMs) {
    // Each call overwrites the field for its event, so a repeated event keeps its latest time. A
    // value outside the enumerators leaves times unchanged.
    switch (event) {
    case AnswerEvent::AnswerFromAsrWithoutHelp:
        times.timeToAnswerWithoutHelp = elapsedMs;
        break;
    case AnswerEvent::AnswerFromAsrWithHelp:
        times.timeToAnswerWithHelp = elapsedMs;
        break;
    case AnswerEvent::ShowAnswerClicked:
        times.timeToShowHelpPressed = elapsedMs;
        break;
    case AnswerEvent::SayAnswerClicked:
        times.timeToSayPressed = elapsedMs;
        break;
    case AnswerEvent::AnswerSelectedManually:
        times.timeToSelectPressed = elapsedMs;
        break;
    }
}

} // namespace orvalo
