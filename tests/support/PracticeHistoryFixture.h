#pragma once

#include "LessonModel/Lesson.h"
#include "support/FixedClock.h"
#include "support/RecordedPractice.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace orvalo::test {

/// Lessons of a Spanish learner who knows English: one per title, `questionsPerLesson`
/// questions of one answer each, ids "lesson-1", "lesson-2"...
inline std::vector<LessonPtr> spanishLessons(const std::vector<std::string>& titles, int questionsPerLesson) {
    std::vector<LessonPtr> lessons;
    for (const std::string& title : titles) {
        auto lesson = std::make_shared<Lesson>();
        lesson->id = "lesson-" + std::to_string(lessons.size() + 1);
        lesson->title = title;
        lesson->learningLang = "es";
        lesson->knownLang = "en";
        for (int q = 0; q < questionsPerLesson; ++q) {
            auto question = std::make_shared<Question>();
            question->ask->learningLang = title + ", pregunta " + std::to_string(q + 1);
            question->ask->knownLang = title + ", question " + std::to_string(q + 1);
            auto answer = std::make_shared<Answer>();
            answer->learningLang = {"respuesta " + std::to_string(q + 1)};
            answer->knownLang = "answer " + std::to_string(q + 1);
            question->answers.push_back(std::move(answer));
            lesson->questions.push_back(std::move(question));
        }
        lessons.push_back(std::move(lesson));
    }
    return lessons;
}

/// A learner's history over the `dayCount` days up to `now` (19:00 on each day,
/// `now`'s time zone), about `answersPerDay` answers a practised day: a lesson
/// begun every ten days, most answers in the newest, some going back over older
/// ones, each to a question drawn at random; unaided answers grow more common
/// and quicker with time. A day in
/// four is left out, except the last nine (the streak) and the tenth (its start).
/// The same arguments make the same history.
inline std::vector<PracticeEvent> learnerHistory(const std::vector<LessonPtr>& lessons, const QDateTime& now,
                                                 int dayCount, int answersPerDay) {
    std::uint64_t seed = 0x2545F4914F6CDD1DULL;
    const auto random = [&seed](int below) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(below));
    };
    std::vector<PracticeEvent> events;
    for (int ago = dayCount - 1; ago >= 0; --ago) {
        const int day = dayCount - 1 - ago;
        const bool rest = ago == 9 || (ago > 9 && random(4) == 0);
        if (rest)
            continue;
        const QDateTime evening(now.date().addDays(-ago), QTime(19, 0), now.timeZone());
        const double learnt = double(day) / dayCount;
        const std::size_t begun = std::min(lessons.size(), std::size_t(1 + day / 10));
        const int answers = answersPerDay / 2 + random(answersPerDay + 1);
        for (int a = 0; a < answers; ++a) {
            const std::size_t lessonIndex = random(10) < 6 ? begun - 1 : std::size_t(random(int(begun)));
            const Lesson& lesson = *lessons[lessonIndex];
            const Question& question = *lesson.questions[std::size_t(random(int(lesson.questions.size())))];
            PracticeEvent event;
            event.eventId = "event-" + std::to_string(events.size() + 1);
            event.lessonId = lesson.makeUniqueId();
            event.questionKey = question.ask->learningLang;
            const int roll = random(100);
            const int unaided = 35 + int(45 * learnt);
            const std::int64_t thinkingMs = 6500 - std::int64_t(3000 * learnt) + random(2500);
            if (roll < unaided) {
                event.way = AnswerWay::VoiceUnaided;
                event.timeToAnswerWithoutHelp = thinkingMs;
            } else if (roll < unaided + 25) {
                event.way = AnswerWay::VoiceAfterReveal;
                event.timeToShowHelpPressed = thinkingMs;
                event.timeToAnswerWithHelp = thinkingMs + 2500;
            } else if (roll < 94) {
                event.way = AnswerWay::SelectedByHand;
                event.timeToSelectPressed = thinkingMs + 1500;
            } else {
                event.way = AnswerWay::Skipped;
            }
            if (event.way != AnswerWay::Skipped)
                event.answerKey = "respuesta";
            event.moment = PracticeMoment(std::chrono::milliseconds(evening.toMSecsSinceEpoch() + a * 20'000LL));
            event.learningLang = lesson.learningLang;
            event.knownLang = lesson.knownLang;
            events.push_back(std::move(event));
        }
    }
    return events;
}

/// A small history with numbers worked out by hand, seen at 10 March 2025,
/// 14:00, by a learner two hours ahead of UTC.
struct SmallProgressHistory {
    static QDateTime now() { return QDateTime(QDate(2025, 3, 10), QTime(14, 0), QTimeZone(2 * 3600)); }

    /// "Greetings" and "At the café" (Spanish from English, four questions each),
    /// then "Begrüßung" (German from English, "lesson-de").
    static std::vector<LessonPtr> lessons() {
        auto all = spanishLessons({"Greetings", "At the café", "Begrüßung"}, 4);
        all[2]->id = "lesson-de";
        all[2]->learningLang = "de";
        return all;
    }

    static PracticeEvent answer(const Lesson& lesson, int question, AnswerWay way, const QDateTime& moment,
                                std::int64_t timeMs) {
        PracticeEvent event;
        event.eventId = "event-" + std::to_string(moment.toMSecsSinceEpoch()) + "-" + std::to_string(question);
        event.lessonId = lesson.makeUniqueId();
        event.questionKey = lesson.questions[static_cast<std::size_t>(question)]->ask->learningLang;
        event.way = way;
        event.answerKey = "respuesta";
        event.timeToAnswerWithoutHelp = timeMs;
        event.timeToSelectPressed = timeMs;
        event.moment = PracticeMoment(std::chrono::milliseconds(moment.toMSecsSinceEpoch()));
        event.learningLang = lesson.learningLang;
        event.knownLang = lesson.knownLang;
        return event;
    }

    /// Yesterday two quick unaided answers in "Greetings" (3 s and 5 s: Easy,
    /// remembered for 8 days), the day before one by hand (8 s: Again, forgotten
    /// within a day); another pair's answer today. So for Spanish: yesterday 2
    /// answers, median 4 s; the day before 1, median 8 s; a streak of 2;
    /// "Greetings" 50 % answered by voice and 50 % remembered, "At the café" 0 %.
    static std::vector<PracticeEvent> events(const std::vector<LessonPtr>& lessons) {
        const QDateTime at = now();
        return {
            answer(*lessons[0], 2, AnswerWay::SelectedByHand, at.addDays(-2), 8000),
            answer(*lessons[0], 0, AnswerWay::VoiceUnaided, at.addDays(-1), 3000),
            answer(*lessons[0], 1, AnswerWay::VoiceUnaided, at.addDays(-1).addSecs(60), 5000),
            answer(*lessons[2], 0, AnswerWay::VoiceUnaided, at.addSecs(-60), 1000),
        };
    }
};

} // namespace orvalo::test
