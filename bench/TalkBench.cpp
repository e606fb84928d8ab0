/*
 * Times two unrelated operations. The first reloads the lesson selection's answers over 500
 * lessons with progress records held in in-memory fakes. The second signs one POST request with
 * SignatureV4. LessonLoad builds the data once, and the state machine is made once outside the
 * timed loop.
 */
#include "TalkStateMachine/TalkFakes.h"
#include "TalkStateMachine/TalkStateMachine.h"
#include "Signing/SignatureV4.h"


#include <benchmark/benchmark.h>

using namespace orvalo;

namespace {

// 500 lessons of the pair, each with 8 questions of 3 answers, and a progress record for each.
struct LessonLoad {
    std::shared_ptr<test::FakeLessonRepository> lessons = std::make_shared<test::FakeLessonRepository>();
    std::shared_ptr<test::FakeProgressRepo> progress = std::make_shared<test::FakeProgressRepo>();

    // Each progress record is keyed by its lesson's unique id. Its questions are keyed by the
    // asked text and its answers by their first wording, so the records line up with the lessons
    // they describe.
    LessonLoad() {
        for (int i = 0; i < 500; ++i) {
            auto lesson = std::make_shared<Lesson>();
            lesson->title = "Lesson number " + std::to_string(i);
            lesson->description = "Lekcja";
            lesson->learningLang = "en";
            lesson->knownLang = "pl";
            auto record = std::make_shared<LessonProgressStatus>();
            record->lessonId = lesson->makeUniqueId();
            for (int q = 0; q < 8; ++q) {
                auto question = std::make_shared<Question>();
                question->ask->learningLang = "Question " + std::to_string(q) + "?";
                auto progressQuestion = std::make_shared<LessonProgressQuestion>();
                for (int a = 0; a < 3; ++a) {
                    auto answer = std::make_shared<Answer>();
                    answer->learningLang = {"answer " + std::to_string(a)};
                    question->answers.push_back(answer);
                    auto progressAnswer = std::make_shared<LessonProgressAnswer>();
                    // Only one answer per question gets a time. Lesson 0 times its first answer,
                    // lesson 1 its third and lesson 2 its second, and the others keep the default.
                    if ((i + a) % 3 == 0)
                        progressAnswer->timeToAnswerWithoutHelp = 1200;
                    progressQuestion->answers[answer->learningLang.front()] = progressAnswer;
                }
                lesson->questions.push_back(question);
                // Question texts repeat across lessons, but each record holds its own map, so no
                // key collides.
                record->questions[question->ask->learningLang] = progressQuestion;
            }
            lessons->lessons.push_back(lesson);
            progress->stored.push_back(record);
        }
    }
};

void lessonSelectionLoad(benchmark::State& state) {
    const LessonLoad load;
    const test::FixedClock clock(QTime(9, 0));
    // The clock is fixed at 9:00, so every reload sees the same time of day.
    TalkStateMachine machine("en", "pl", clock, load.lessons, load.progress, test::temporaryOutbox());
    for (auto _ : state) {
        // The fakes answer at once, so the reload has ended when the call returns.
        QCoro::waitFor(machine.lessonSelectionState->reloadAnswers());
        // Reading the sorted answers after each reload keeps that work from being optimised away.
        benchmark::DoNotOptimize(machine.lessonSelectionState->sortedAnswers.data());
    }
}
BENCHMARK(lessonSelectionLoad)->Unit(benchmark::kMillisecond);

// Signing with SigV4 includes hashing the 2,000-byte body, so the body's size weighs on the time.
void signOneRequest(benchmark::State& state) {
    const SignatureV4 signer("eu-west-1", "execute-api");
    const SignatureV4Credentials credentials{"ASIAKEY", "secret", "session-token"};
    for (auto _ : state) {
        // The request is rebuilt each iteration, so every sign starts from the same method, path,
        // two headers and body.
        SignatureV4Request request;
        request.method = "POST";
        request.path = "/ov-main/progress/save";
        request.headers = {{"host", "api.example.com"}, {"content-type", "text/plain; charset=utf-8"}};
        request.body = std::string(2000, 'x');
        // The fixed timestamp makes every iteration sign identical input.
        signer.sign(request, credentials, "20261216T090000Z");
        benchmark::DoNotOptimize(request.headers.back().second.data());
    }
}
BENCHMARK(signOneRequest)->Unit(benchmark::kMicrosecond);

} // namespace
