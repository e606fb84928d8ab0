/*
 * Times the review scheduler on a generated history of 100,000 practice events. One benchmark
 * rebuilds the scheduler from the whole history, and the other asks an already built scheduler for
 * twenty due phrases. Each benchmark generates the history once, outside its timed loop. Lesson,
 * answer way, answer time and moment are each derived from the event's index.
 */
#include "Review/ReviewScheduler.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace orvalo;

namespace {

// A learner's whole history at the server's bound: 100,000 finished questions
// over 400 days, in time order, across 60 lessons of 30 questions in two
// pairs, answered in every way.
std::vector<PracticeEvent> practiceHistory() {
    constexpr int kEvents = 100'000;
    constexpr int kLessons = 60;
    constexpr int kQuestionsPerLesson = 30;
    constexpr std::int64_t kHistoryMs = 400LL * 24 * 3600 * 1000;
    const PracticeMoment start = std::chrono::sys_days{std::chrono::January / 1 / 2025};
    const AnswerWay ways[] = {AnswerWay::VoiceUnaided, AnswerWay::VoiceUnaided,
                              AnswerWay::VoiceAfterReveal, AnswerWay::SelectedByHand,
                              AnswerWay::Skipped};
    std::vector<PracticeEvent> events;
    events.reserve(kEvents);
    for (int i = 0; i < kEvents; ++i) {
        // Thirty consecutive events share a lesson, cycling through the 60 lessons. For example,
        // event 1,805 gives 1805 / 30 = 60, and 60 % 60 = 0, so lesson 0.
        const int lesson = (i / kQuestionsPerLesson) % kLessons;
        PracticeEvent event;
        event.lessonId = "f3b1c7de-lesson-" + std::to_string(lesson);
        event.questionKey =
            "¿Dónde está la estación número " + std::to_string(i % kQuestionsPerLesson) + "?";
        // Since 7 and 5 share no factor, the index runs through all five entries, and
        // VoiceUnaided, listed twice, takes two fifths. For example, i = 0 in lesson 0 gives
        // VoiceUnaided, and i = 1 gives 7 % 5 = 2, VoiceAfterReveal.
        event.way = ways[(i * 7 + lesson) % 5];
        // Skipped events keep an empty answer key.
        if (event.way != AnswerWay::Skipped)
            event.answerKey = "La estación está a la derecha";
        // The values run from 2000 to 7999.
        event.timeToAnswerWithoutHelp = 2000 + (i * 37) % 6000;
        // Multiplying before dividing, in 64 bits, spreads the moments evenly: event 50,000 lands
        // 200 days after start.
        event.moment = start + std::chrono::milliseconds(kHistoryMs * i / kEvents);
        // Even lessons are es/en and odd ones de/en, which gives the two pairs.
        event.learningLang = lesson % 2 == 0 ? "es" : "de";
        event.knownLang = "en";
        events.push_back(std::move(event));
    }
    return events;
}

// Target: at most 50 ms for the 100,000 events.
void rebuildEverySchedule(benchmark::State& state) {
    const auto events = practiceHistory();
    for (auto _ : state) {
        const ReviewScheduler scheduler(events);
        benchmark::DoNotOptimize(&scheduler);
    }
    // Counting events as items makes the report show events per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}
BENCHMARK(rebuildEverySchedule)->Unit(benchmark::kMillisecond);

void listTwentyDue(benchmark::State& state) {
    const auto events = practiceHistory();
    const ReviewScheduler scheduler(events);
    // "now" is three days after the last event.
    const PracticeMoment now = events.back().moment + std::chrono::days(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(scheduler.duePhrases("es", "en", now, 20));
}
BENCHMARK(listTwentyDue)->Unit(benchmark::kMicrosecond);

} // namespace
