#pragma once

#include "Async/ScreenController.h"
#include "ProgressFigures.h"
#include "Review/PracticeLog.h"
#include "crudl/LessonCrud.h"
#include "platform/Clock.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <string>

namespace orvalo {

/// The controller of ProgressPage.qml: the chosen pair's progress, plotted from
/// the signed-in learner's practice history once it is brought up to date and
/// the pair's lessons are read. What cannot be read leaves its part out (the
/// history as this computer knows it, no lessons) and `problem` says why.
class ProgressScreenController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's screens")
    /// The figures are being worked out; until then they are empty.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(QString pairName READ pairName CONSTANT)
    Q_PROPERTY(QVariantList days READ days NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList lessons READ lessons NOTIFY figuresChanged)
    Q_PROPERTY(int streakDays READ streakDays NOTIFY figuresChanged)
    Q_PROPERTY(int answersAxisMax READ answersAxisMax NOTIFY figuresChanged)
    Q_PROPERTY(int timeAxisMaxSeconds READ timeAxisMaxSeconds NOTIFY figuresChanged)
    Q_PROPERTY(QString answersSummary READ answersSummary NOTIFY figuresChanged)
    Q_PROPERTY(QString timeSummary READ timeSummary NOTIFY figuresChanged)
    Q_PROPERTY(QString streakText READ streakText NOTIFY figuresChanged)

public:
    struct Services {
        std::shared_ptr<const PracticeLog> practiceLog;
        std::shared_ptr<LessonRepository> lessons;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<ScreenDialogs> dialogs;
        /// Brings `practiceLog` up to date with the backend; none: it is shown as it is.
        std::function<QCoro::Task<>()> refreshHistory;
    };

    ProgressScreenController(std::string learningLang, std::string knownLang, Services services,
                             QObject* parent = nullptr);

    bool loading() const { return _loading; }
    QString problem() const { return _problem; }
    QString pairName() const;
    QVariantList days() const { return _figures.days; }
    QVariantList lessons() const { return _figures.lessons; }
    int streakDays() const { return _figures.streakDays; }
    int answersAxisMax() const { return _figures.answersAxisMax; }
    int timeAxisMaxSeconds() const { return _figures.timeAxisMaxSeconds; }
    QString answersSummary() const { return _figures.answersSummary; }
    QString timeSummary() const { return _figures.timeSummary; }
    QString streakText() const { return _figures.streakText; }

    /// Reads the lessons and the history again and redraws.
    Q_INVOKABLE void refresh();

signals:
    void loadingChanged();
    void problemChanged();
    void figuresChanged();

protected:
    void onShown() override { refresh(); }

private:
    QCoro::Task<> _load();
    void _show(const std::vector<LessonOutline>& lessons);
    void _setLoading(bool loading);
    void _setProblem(const QString& problem);

    std::string _learningLang;
    std::string _knownLang;
    Services _services;
    bool _loading = false;
    int _loadsStarted = 0;
    QString _problem;
    ProgressFigures _figures;
};

} // namespace orvalo
