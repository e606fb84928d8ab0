#pragma once

#include "Review/ProgressStatistics.h"

#include <QCoreApplication>
#include <QString>
#include <QVariantList>

namespace orvalo {

/// The progress statistics as the progress screen draws and reads them out:
/// one map per day and per lesson, the plots' axis ranges, and texts that
/// state the numbers for screen readers.
class ProgressFigures {
    Q_DECLARE_TR_FUNCTIONS(ProgressFigures)

public:
    /// The answer axis and the time axis each show this many equal steps.
    static constexpr int kAxisSteps = 4;

    ProgressFigures() = default;
    explicit ProgressFigures(const ProgressStatistics& statistics);

    /// Oldest first: "label" (the date), "unaided", "afterReveal", "byHand", "skipped",
    /// "total", "medianSeconds" (absent on a day without answers) and "accessibleName".
    QVariantList days;
    /// In the lessons' order: "title", "questionCount", "completionPercent",
    /// "rememberedPercent" and "accessibleName".
    QVariantList lessons;
    int streakDays = 0;
    /// The top of the answers axis, a multiple of kAxisSteps.
    int answersAxisMax = kAxisSteps;
    /// The top of the time axis in seconds, a multiple of kAxisSteps.
    int timeAxisMaxSeconds = kAxisSteps;
    QString answersSummary;
    QString timeSummary;
    QString streakText;

    /// The smallest multiple of kAxisSteps whose step (1, 2 or 5 times a power of ten) reaches `value`.
    static int axisMax(double value);
};

} // namespace orvalo
