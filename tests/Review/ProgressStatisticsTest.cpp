#include "Review/ProgressStatistics.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orvalo;
using namespace std::chrono;

namespace {

// The learner lives two hours ahead of UTC; "now" is 10 March, 14:00 their time.
constexpr minutes kUtcOffset{120};
const PracticeMoment kNow = sys_days{2025y / March / 10} + hours(12);

PracticeMoment utc(year_month_day date, int hour, int minute = 0) {
    return sys_days{date} + hours(hour) + minutes(minute);
}

PracticeEvent event(std::string lessonId, std::string questionKey, AnswerWay way, PracticeMoment moment,
                    std::optional<std::int64_t> timeMs = std::nullopt, std::string learningLang = "es") {
    PracticeEvent practice;
    practice.lessonId = std::move(lessonId);
    practice.questionKey = std::move(questionKey);
    practice.way = way;
    if (way != AnswerWay::Skipped)
        practice.answerKey = "x";
    // Each way keeps its time where the progress record measures it; the others
    // hold a decoy that must not be read.
    practice.timeToAnswerWithoutHelp = way == AnswerWay::VoiceUnaided ? timeMs : 99'000;
    practice.timeToAnswerWithHelp = way == AnswerWay::VoiceAfterReveal ? timeMs : 98'000;
    practice.timeToSelectPressed = way == AnswerWay::SelectedByHand ? timeMs : 97'000;
    practice.moment = moment;
    practice.learningLang = std::move(learningLang);
    practice.knownLang = "en";
    return practice;
}

std::vector<PracticeEvent> history() {
    using enum AnswerWay;
    return {
        // Before the 30 days shown, still counted for the lessons.
        event("lesson-2", "Buenos días", VoiceUnaided, utc(2025y / February / 1, 10), 3000),
        event("lesson-1", "Una pregunta quitada", VoiceUnaided, utc(2025y / February / 1, 10, 5), 3000),
        // Two answers by hand: a median between them; by hand completes nothing.
        event("lesson-3", "Perdón", SelectedByHand, utc(2025y / February / 20, 9), 3000),
        event("lesson-3", "Perdón", SelectedByHand, utc(2025y / February / 20, 9, 1), 6000),
        // One of each way on 7 March.
        event("lesson-1", "Hola", VoiceUnaided, utc(2025y / March / 7, 9), 2000),
        event("lesson-1", "Adiós", SelectedByHand, utc(2025y / March / 7, 9, 1), 5000),
        event("lesson-1", "Gracias", Skipped, utc(2025y / March / 7, 9, 2)),
        event("lesson-1", "Adiós", VoiceAfterReveal, utc(2025y / March / 7, 9, 3), 7000),
        // 22:30 UTC on 8 March is 00:30 on 9 March for the learner.
        event("lesson-1", "Gracias", VoiceUnaided, utc(2025y / March / 8, 22, 30), 4000),
        event("lesson-2", "Buenas noches", VoiceAfterReveal, utc(2025y / March / 9, 8), 7000),
        event("lesson-1", "Hola", VoiceUnaided, utc(2025y / March / 9, 8, 5), 2500),
        // Another pair, today: neither a day's answer nor the streak.
        event("lesson-de", "Hallo", VoiceUnaided, utc(2025y / March / 10, 7), 1000, "de"),
    };
}

std::vector<LessonOutline> lessons() {
    return {
        {"lesson-1", "Greetings", {"Hola", "Adiós", "Gracias"}},
        // A key listed twice is one question.
        {"lesson-2", "Times of day", {"Buenos días", "Buenas noches", "Hasta luego", "Buenos días"}},
        {"lesson-3", "Politeness", {"Perdón"}},
    };
}

ProgressStatistics statistics(const std::vector<PracticeEvent>& events) {
    const ReviewScheduler scheduler(events);
    return ProgressStatistics(events, lessons(), scheduler, ProgressView{"es", "en", kNow, kUtcOffset});
}

TEST(ProgressStatistics, ThirtyDaysEndingToday) {
    const auto events = history();
    const ProgressStatistics progress = statistics(events);
    const auto& days = progress.days();

    ASSERT_EQ(days.size(), 30u);
    EXPECT_EQ(days.front().day, sys_days{2025y / February / 9});
    EXPECT_EQ(days.back().day, sys_days{2025y / March / 10});
}

TEST(ProgressStatistics, AnswersAndMedianTimePerDay) {
    struct Row {
        year_month_day day;
        std::size_t unaided, afterReveal, byHand, skipped;
        std::optional<std::int64_t> medianMs;
    };
    const Row rows[] = {
        {2025y / February / 9, 0, 0, 0, 0, std::nullopt},
        {2025y / February / 20, 0, 0, 2, 0, 4500},  // even count: the mean of the middle two
        {2025y / March / 7, 1, 1, 1, 1, 5000},      // the skipped question has no time
        {2025y / March / 8, 0, 0, 0, 0, std::nullopt},
        {2025y / March / 9, 2, 1, 0, 0, 4000},      // includes 00:30 local, 22:30 UTC the day before
        {2025y / March / 10, 0, 0, 0, 0, std::nullopt}, // only another pair's answer
    };
    const auto events = history();
    const ProgressStatistics progress = statistics(events);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << static_cast<unsigned>(row.day.month()) << "/"
                                        << static_cast<unsigned>(row.day.day()));
        const auto& day = progress.days()[static_cast<std::size_t>((sys_days{row.day} - progress.days()[0].day).count())];
        EXPECT_EQ(day.day, sys_days{row.day});
        EXPECT_EQ(day.answersGiven(AnswerWay::VoiceUnaided), row.unaided);
        EXPECT_EQ(day.answersGiven(AnswerWay::VoiceAfterReveal), row.afterReveal);
        EXPECT_EQ(day.answersGiven(AnswerWay::SelectedByHand), row.byHand);
        EXPECT_EQ(day.answersGiven(AnswerWay::Skipped), row.skipped);
        EXPECT_EQ(day.answers(), row.unaided + row.afterReveal + row.byHand + row.skipped);
        EXPECT_EQ(day.medianTimeToAnswerMs, row.medianMs);
    }
}

TEST(ProgressStatistics, LessonCompletionAndRememberedShare) {
    struct Row {
        const char* lessonId;
        const char* title;
        std::size_t questions, answeredByVoice, remembered;
    };
    // Remembered at 10 March 12:00 UTC (retrievability at least 0.9, i.e. no longer
    // since the last review than the phrase's stability):
    // lesson-1 "Hola": Easy twice; "Gracias": Good 1.6 days ago (stability 2.3);
    //          "Adiós": Again then Hard on 7 March, stability well under a day;
    // lesson-2 "Buenas noches": Hard 1.2 days ago (stability 1.3); "Buenos días":
    //          Easy 37 days ago (stability 8.3); "Hasta luego" never practised;
    // lesson-3 "Perdón": only by hand.
    const Row rows[] = {
        {"lesson-1", "Greetings", 3, 3, 2},
        {"lesson-2", "Times of day", 3, 2, 1},
        {"lesson-3", "Politeness", 1, 0, 0},
    };
    const auto events = history();
    const ProgressStatistics progress = statistics(events);
    const auto& completions = progress.lessons();
    ASSERT_EQ(completions.size(), std::size(rows));
    for (std::size_t i = 0; i < completions.size(); ++i) {
        SCOPED_TRACE(rows[i].lessonId);
        EXPECT_EQ(completions[i].lessonId, rows[i].lessonId);
        EXPECT_EQ(completions[i].title, rows[i].title);
        EXPECT_EQ(completions[i].questionCount, rows[i].questions);
        EXPECT_EQ(completions[i].answeredByVoice, rows[i].answeredByVoice);
        EXPECT_EQ(completions[i].remembered, rows[i].remembered);
    }
    EXPECT_DOUBLE_EQ(completions[1].completion(), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(completions[1].rememberedShare(), 1.0 / 3.0);
}

TEST(ProgressStatistics, StreakOfDaysWithPractice) {
    struct Row {
        const char* name;
        std::vector<int> daysAgo; // of each practice, oldest first
        int streak;
    };
    const Row rows[] = {
        {"nothing practised", {}, 0},
        {"today only", {0}, 1},
        {"three days up to today", {2, 1, 0}, 3},
        {"today not yet, the two days before", {2, 1}, 2},
        {"a gap ends it", {5, 4, 2, 1, 0}, 3},
        {"several times a day count once", {1, 1, 0, 0}, 2},
        {"last practice two days ago", {3, 2}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<PracticeEvent> events;
        for (int ago : row.daysAgo)
            events.push_back(event("lesson-1", "Hola", AnswerWay::SelectedByHand, kNow - days(ago), 3000));
        EXPECT_EQ(statistics(events).streakDays(), row.streak);
    }
}

TEST(ProgressStatistics, StreakFollowsTheLearnersCalendarAndPair) {
    // 22:30 UTC on 8 March is 9 March for the learner: yesterday, not the day before.
    const std::vector<PracticeEvent> events{
        event("lesson-1", "Hola", AnswerWay::VoiceUnaided, utc(2025y / March / 8, 22, 30), 2000),
        event("lesson-de", "Hallo", AnswerWay::VoiceUnaided, kNow - hours(1), 2000, "de"),
    };
    EXPECT_EQ(statistics(events).streakDays(), 1);
}

} // namespace
