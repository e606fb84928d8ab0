/*
 * Turns one ProgressStatistics into the maps and texts the progress screen binds to. The
 * constructor walks the days once, building one map per day while tracking three things: the
 * largest day total, the sum of all answers and the longest median time. It then sizes both plot
 * axes from those maxima with axisMax, writes the summary texts, and builds one map per lesson in
 * a second pass. The counts and percentages in each day and lesson map are repeated in that map's
 * accessible name, so a screen reader states the same numbers.
 */
#include "ProgressFigures.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace orvalo {
namespace {

// Builds the QDate field by field from the chrono calendar day, since the month and day types
// convert to int only through unsigned, then formats it as day number and short month name in the
// default locale, e.g. "7 Mar" in an English locale.
QString dateLabel(std::chrono::sys_days day) {
    const std::chrono::year_month_day date{day};
    const QDate shown(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                      static_cast<int>(static_cast<unsigned>(date.day())));
    return QLocale().toString(shown, QStringLiteral("d MMM"));
}

// Rounds half away from zero: a share of 0.125 gives 12.5 and so 13.
int percent(double share) { return static_cast<int>(std::lround(share * 100.0)); }

// One decimal in the default locale's notation, e.g. 3.14 gives "3.1".
QString seconds(double value) { return QLocale().toString(value, 'f', 1); }

} // namespace

ProgressFigures::ProgressFigures(const ProgressStatistics& statistics) : streakDays(statistics.streakDays()) {
    // All three start at zero, so with no days both axes come out at kAxisSteps and the summaries
    // report 0.
    std::size_t mostAnswers = 0;
    std::size_t allAnswers = 0;
    double longestMedianSeconds = 0;
    for (const DailyPractice& practice : statistics.days()) {
        const QString label = dateLabel(practice.day);
        QVariantMap day{
            {QStringLiteral("label"), label},
            {QStringLiteral("unaided"), qulonglong(practice.answersGiven(AnswerWay::VoiceUnaided))},
            {QStringLiteral("afterReveal"), qulonglong(practice.answersGiven(AnswerWay::VoiceAfterReveal))},
            {QStringLiteral("byHand"), qulonglong(practice.answersGiven(AnswerWay::SelectedByHand))},
            {QStringLiteral("skipped"), qulonglong(practice.answersGiven(AnswerWay::Skipped))},
            {QStringLiteral("total"), qulonglong(practice.answers())},
        };
        // Every day gets the date and its total; the breakdown by answer way is added only when
        // there is at least one answer.
        QString accessibleName = tr("%1, answers: %2").arg(label).arg(practice.answers());
        if (practice.answers() > 0)
            accessibleName += tr(" (by voice without help %1, by voice after revealing %2, by hand %3, skipped %4)")
                                  .arg(practice.answersGiven(AnswerWay::VoiceUnaided))
                                  .arg(practice.answersGiven(AnswerWay::VoiceAfterReveal))
                                  .arg(practice.answersGiven(AnswerWay::SelectedByHand))
                                  .arg(practice.answersGiven(AnswerWay::Skipped));
        // The median is optional, so "medianSeconds" is inserted only when present and the QML
        // must allow it to be missing; days without it also do not count towards the longest
        // median.
        if (practice.medianTimeToAnswerMs) {
            const double medianSeconds = double(*practice.medianTimeToAnswerMs) / 1000.0;
            day.insert(QStringLiteral("medianSeconds"), medianSeconds);
            accessibleName += tr(", median time to answer %1 s").arg(seconds(medianSeconds));
            longestMedianSeconds = std::max(longestMedianSeconds, medianSeconds);
        }
        day.insert(QStringLiteral("accessibleName"), accessibleName);
        days.append(day);
        mostAnswers = std::max(mostAnswers, practice.answers());
        allAnswers += practice.answers();
    }
    // Example: a busiest day of 37 answers gives a wanted step of 9.25, no step of 1, 2 or 5
    // reaches it, so the step is 10 and the axis top is 40.
    answersAxisMax = axisMax(double(mostAnswers));
    timeAxisMaxSeconds = axisMax(longestMedianSeconds);
    // The day count comes from ProgressStatistics::kDayCount, not from how many day maps were
    // built.
    answersSummary = tr("Answers per day over the last %1 days: %2 in all, at most %3 a day")
                         .arg(ProgressStatistics::kDayCount)
                         .arg(allAnswers)
                         .arg(mostAnswers);
    timeSummary = tr("Median time to answer per day, in seconds: at most %1 s").arg(seconds(longestMedianSeconds));
    streakText = tr("Days in a row with practice: %1").arg(streakDays);

    for (const LessonCompletion& completion : statistics.lessons()) {
        const QString title = QString::fromStdString(completion.title);
        lessons.append(QVariantMap{
            {QStringLiteral("title"), title},
            {QStringLiteral("questionCount"), qulonglong(completion.questionCount)},
            {QStringLiteral("completionPercent"), percent(completion.completion())},
            {QStringLiteral("rememberedPercent"), percent(completion.rememberedShare())},
            {QStringLiteral("accessibleName"),
             tr("%1: answered by voice %2 %, remembered today %3 %, questions: %4")
                 // In one pass, so that a title holding "%2" stays as it is.
                 .arg(title, QString::number(percent(completion.completion())),
                      QString::number(percent(completion.rememberedShare())),
                      QString::number(completion.questionCount))},
        });
    }
}

// The wanted step is at least 1, so any value up to kAxisSteps gives kAxisSteps. The search starts
// at the power of ten at or below the wanted step, e.g. a value of 100 wants 25, starts at 10,
// rejects 10 and 20, takes 50 and returns 200.
int ProgressFigures::axisMax(double value) {
    const double wantedStep = std::max(value / kAxisSteps, 1.0);
    double power = std::pow(10.0, std::floor(std::log10(wantedStep)));
    // Ends at the latest in the next decade, whose factor 1 is above the wanted step because the
    // starting power was taken by flooring its logarithm.
    for (;; power *= 10.0) {
        for (double factor : {1.0, 2.0, 5.0}) {
            if (factor * power >= wantedStep)
                return static_cast<int>(factor * power) * kAxisSteps;
        }
    }
}

} // namespace orvalo
