// Opening a lesson of 200 questions (3 answers of 2 variants each) in the
// lesson editor: the controller with its cards, the view, and its first frame.
// Target: at most 200 ms.

#include "FirstFrame.h"
#include "LessonEditor/LessonEditorWidgetController.h"
#include "support/SpeechFakes.h"
#include "support/TeacherFakes.h"

#include <benchmark/benchmark.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// Builds an en/es lesson of `questionCount` questions, each asked in both languages and given
// three answers of two learning-language wordings. The numbers keep every text distinct: question
// 7's second answer reads "answer 7 1" and "variant 7 1".
LessonPtr lessonOf(int questionCount) {
    auto lesson = std::make_shared<Lesson>();
    lesson->title = "Long lesson";
    lesson->description = "Two hundred questions";
    lesson->learningLang = "en";
    lesson->knownLang = "es";
    for (int q = 0; q < questionCount; ++q) {
        auto question = std::make_shared<Question>();
        question->ask->learningLang = "Question number " + std::to_string(q) + "?";
        question->ask->knownLang = "¿Pregunta número " + std::to_string(q) + "?";
        for (int a = 0; a < 3; ++a) {
            auto answer = std::make_shared<Answer>();
            answer->learningLang = {"answer " + std::to_string(q) + " " + std::to_string(a),
                                    "variant " + std::to_string(q) + " " + std::to_string(a)};
            answer->knownLang = "respuesta";
            question->answers.push_back(answer);
        }
        lesson->questions.push_back(question);
    }
    return lesson;
}

void openLongLessonInEditor(benchmark::State& state) {
    // state.range(0) is the Arg(200) below. The lesson, the fakes and the shown window are made
    // once, outside the timed loop, so each iteration times only the controller, its view and the
    // first frame.
    const LessonPtr lesson = lessonOf(static_cast<int>(state.range(0)));
    FakeSpeechServices speech;
    auto service = std::make_shared<FakeLessonService>();
    auto dialogs = std::make_shared<FakeScreenDialogs>();
    bench::FirstFrame screen("LessonEditorWidget.qml");
    for (auto _ : state) {
        // A fresh controller each iteration, over the same shared lesson and fakes; the last
        // service is left default-constructed.
        LessonEditorWidgetController controller(
            lesson, LessonEditorWidgetController::Services{service, dialogs, speech.services(), {}});
        // draw has already given the reason to SkipWithError, so returning here ends the
        // benchmark.
        if (!screen.draw(controller, state))
            return;
    }
}
// Five repetitions, with only the aggregates across them reported.
BENCHMARK(openLongLessonInEditor)->Arg(200)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace
