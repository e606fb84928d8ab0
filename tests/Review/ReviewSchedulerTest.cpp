/*
 * Checks ReviewScheduler, which folds a list of PracticeEvents into one schedule per phrase, keyed
 * by lesson and question and driven by MemoryModel. The tests cover which phrases of a language
 * pair are due by a moment, in what order, and how many fall due by the end of the learner's local
 * day. They also cover each phrase's memory state, same-day reviews and retrievability. Expected
 * due times follow from the default-weight intervals noted above fixture().
 */
#include "Review/ReviewScheduler.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orvalo;
using namespace std::chrono;

namespace {

// Day `day` of a small practice history, at hh:mm UTC.
PracticeMoment at(int day, int hour, int minute = 0) {
    // Day `day` counts from a fixed start; adding durations to sys_days keeps every moment in UTC.
    return sys_days{2025y / March / 1} + days(day) + hours(hour) + minutes(minute);
}

PracticeEvent event(std::string lessonId, std::string questionKey, AnswerWay way,
                    PracticeMoment moment, std::string learningLang = "es") {
    PracticeEvent practice;
    practice.lessonId = std::move(lessonId);
    practice.questionKey = std::move(questionKey);
    // A skip carries no answer key, while every other way gets a placeholder.
    practice.answerKey = way == AnswerWay::Skipped ? std::nullopt : std::optional<std::string>("x");
    practice.way = way;
    // 1000 ms makes an unaided voice answer quick enough for Easy; the 9000 set for the other ways
    // is not what grades them.
    practice.timeToAnswerWithoutHelp = way == AnswerWay::VoiceUnaided ? 1000 : 9000;
    practice.moment = moment;
    practice.learningLang = std::move(learningLang);
    practice.knownLang = "en";
    return practice;
}

// Intervals with the default weights: a first Again or Hard 1 day, Good 2, Easy 8.
// An answer by voice here is quick, so Easy.
std::vector<PracticeEvent> fixture() {
    // All events are folded in whatever moment is queried later, so each phrase's schedule
    // reflects its last event here.
    return {
        event("lesson-1", "Hola", AnswerWay::VoiceAfterReveal, at(0, 9)),    // due day 1, 09:00
        event("lesson-1", "Adiós", AnswerWay::SelectedByHand, at(0, 9, 5)),  // then again below
        event("lesson-1", "Gracias", AnswerWay::VoiceUnaided, at(0, 9, 10)), // due day 8, 09:10
        event("lesson-2", "Hola", AnswerWay::Skipped, at(0, 9, 30)),         // due day 1, 09:30
        event("lesson-2", "Buenos días", AnswerWay::VoiceAfterReveal, at(0, 10)), // day 1, 10:00
        event("lesson-3", "Hallo", AnswerWay::Skipped, at(0, 11), "de"),          // another pair
        // 23 hours after its lapse, so a same-day review: due day 2, 08:05.
        event("lesson-1", "Adiós", AnswerWay::VoiceUnaided, at(1, 8, 5)),
        // Easy two days after the Hard: due on day 13.
        event("lesson-1", "Hola", AnswerWay::VoiceUnaided, at(2, 9)),
    };
}

// Keeps only the keys, in order, so the due order can be compared as a whole.
std::vector<PhraseKey> keys(const std::vector<PhraseSchedule>& schedules) {
    std::vector<PhraseKey> result;
    for (const auto& schedule : schedules)
        result.push_back(schedule.key);
    return result;
}

// At day 2, 12:00, lesson-2 Hola (due day 1, 09:30), Buenos días (10:00) and Adiós (day 2, 08:05)
// are due, earliest first. Lesson-1 Hola (day 13) and Gracias (day 8) are not, and the limit of 2
// cuts the list after the two most overdue.
TEST(ReviewScheduler, DuePhrasesOfThePairComeMostOverdueFirst) {
    const auto events = fixture();
    const ReviewScheduler scheduler(events);
    const std::vector<PhraseKey> expected{
        {"lesson-2", "Hola"}, {"lesson-2", "Buenos días"}, {"lesson-1", "Adiós"}};

    EXPECT_EQ(keys(scheduler.duePhrases("es", "en", at(2, 12), 20)), expected);
    EXPECT_EQ(keys(scheduler.duePhrases("es", "en", at(2, 12), 2)),
              std::vector<PhraseKey>(expected.begin(), expected.begin() + 2));
    const std::vector<PhraseKey> otherPair{{"lesson-3", "Hallo"}};
    EXPECT_EQ(keys(scheduler.duePhrases("de", "en", at(2, 12), 20)), otherPair);
    // Both languages must match: "es" learnt from "de" has no phrases.
    EXPECT_TRUE(scheduler.duePhrases("es", "de", at(2, 12), 20).empty());
    // At 09:29 on day 1 nothing is due, because the earliest due time is 09:30 and lesson-1 Hola
    // has already moved to day 13.
    EXPECT_TRUE(scheduler.duePhrases("es", "en", at(1, 9, 29), 20).empty());
}

struct DueTodayCase {
    PracticeMoment now;
    int utcOffsetMinutes;
    std::size_t dueToday;
};

TEST(ReviewScheduler, DueTodayCountsUpToTheEndOfTheLearnersDay) {
    const auto events = fixture();
    const ReviewScheduler scheduler(events);
    // Each case counts what falls due before the end of the local day containing now. At offset −8
    // h, 20:00 UTC on day 1 is 12:00 local, so the day ends at 08:00 UTC on day 2, five minutes
    // before Adiós. At −9 h it ends at 09:00 and includes Adiós. A phrase due exactly at now
    // counts, and overdue ones stay counted.
    const std::vector<DueTodayCase> cases{
        {at(0, 23), 0, 0},       // nothing falls due before day 1
        {at(0, 23), 120, 2},     // two hours east it is day 1 already: both of lesson 2
        {at(1, 8), 0, 2},        // both of lesson 2, not yet due but today
        {at(1, 20), -8 * 60, 2}, // the day ends at 08:00 UTC of day 2, before Adiós
        {at(1, 20), -9 * 60, 3}, // it ends at 09:00 UTC: Adiós as well
        {at(7, 12), 0, 3},       {at(8, 9, 10), 0, 4}, // Gracias, due this very moment
    };
    for (const auto& sample : cases)
        EXPECT_EQ(scheduler.dueTodayCount("es", "en", sample.now, minutes(sample.utcOffsetMinutes)),
                  sample.dueToday)
            << "offset " << sample.utcOffsetMinutes << " min, at "
            << sample.now.time_since_epoch().count() << " ms";
}

// "Hola" in lesson-2 has only a skip, so it keeps the initial Again state; in lesson-1 it is Hard,
// then Easy two days later. Sharing a question text must not merge them.
TEST(ReviewScheduler, SameQuestionInTwoLessonsIsTwoPhrases) {
    const auto events = fixture();
    const ReviewScheduler scheduler(events);
    const MemoryModel model;

    EXPECT_NEAR(scheduler.schedule({"lesson-2", "Hola"})->memory.stability,
                model.initialState(Grade::Again).stability, 1e-12);
    EXPECT_NEAR(scheduler.schedule({"lesson-1", "Hola"})->memory.stability,
                model.nextState(model.initialState(Grade::Hard), 2, Grade::Easy).stability, 1e-12);
}

// Adiós lapsed at day 0, 09:05 and was answered Easy 23 hours later; a gap under a day must count
// as 0 elapsed days, not 1, and the next due time is a day after that answer.
TEST(ReviewScheduler, AnEventWithinADayIsASameDayReview) {
    const auto events = fixture();
    const ReviewScheduler scheduler(events);
    const MemoryModel model;
    const auto lapse = model.initialState(Grade::Again);

    const auto adios = scheduler.schedule({"lesson-1", "Adiós"});
    ASSERT_TRUE(adios);
    EXPECT_NEAR(adios->memory.stability, model.nextState(lapse, 0, Grade::Easy).stability, 1e-12);
    EXPECT_NE(adios->memory.stability, model.nextState(lapse, 1, Grade::Easy).stability);
    EXPECT_EQ(adios->due, at(2, 8, 5));
}

// Gracias has a single Easy review: retrievability is 1 at that moment, 0.9 exactly one stability
// later and lower after that, while an unknown phrase gives no value.
TEST(ReviewScheduler, RetrievabilityFallsFromTheLastReview) {
    const auto events = fixture();
    const ReviewScheduler scheduler(events);
    const PhraseKey gracias{"lesson-1", "Gracias"};
    const double stabilityDays = MemoryModel().initialState(Grade::Easy).stability;
    // The fractional stability in days is cast to milliseconds, which truncates; the 1e-7
    // tolerance below absorbs that.
    const auto oneStabilityLater =
        at(0, 9, 10) + duration_cast<milliseconds>(duration<double, days::period>(stabilityDays));

    EXPECT_DOUBLE_EQ(*scheduler.retrievability(gracias, at(0, 9, 10)), 1.0);
    EXPECT_NEAR(*scheduler.retrievability(gracias, oneStabilityLater), 0.9, 1e-7);
    EXPECT_LT(*scheduler.retrievability(gracias, at(30, 0)), 0.9);
    EXPECT_FALSE(scheduler.retrievability({"lesson-9", "Hola"}, at(1, 0)));
}

// An empty span must give no due phrases and a count of zero rather than fail.
TEST(ReviewScheduler, NoEventsNothingDue) {
    const ReviewScheduler scheduler(std::span<const PracticeEvent>{});
    EXPECT_TRUE(scheduler.duePhrases("es", "en", at(0, 0), 20).empty());
    EXPECT_EQ(scheduler.dueTodayCount("es", "en", at(0, 0), minutes(0)), 0u);
}

} // namespace
