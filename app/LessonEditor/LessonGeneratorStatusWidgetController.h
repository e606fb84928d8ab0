#pragma once

#include "PictureUploadReport.h"

#include "Async/ScreenController.h"
#include "Async/Sleep.h"
#include "LessonModel/GenerateLessonStatus.h"
#include "crudl/LessonGeneratorRepo.h"
#include "platform/Clock.h"

#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orvalo {

/// The controller of LessonGeneratorStatusWidget.qml: the author's latest
/// generation job (running, finished with its lesson, failed with the reason)
/// and the generations left. Fetches when it opens and, while a job runs,
/// again 20 seconds after each fetch. Times are shown in the local time zone
/// and the default locale's short format.
class LessonGeneratorStatusWidgetController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the teacher-mode screens")
    /// True when the screen opens and while a fetch runs.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// False after a failed fetch: the view offers the refresh button.
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY changed)
    Q_PROPERTY(bool processing READ processing NOTIFY changed)
    Q_PROPERTY(bool completed READ completed NOTIFY changed)
    /// "Generating lesson status: …".
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    /// While processing: the topic and the language pair; otherwise what the job ended with.
    Q_PROPERTY(QStringList detailLines READ detailLines NOTIFY changed)
    /// "Remaining lesson generate actions quota: …"; empty while processing.
    Q_PROPERTY(QString quotaLine READ quotaLine NOTIFY changed)
    /// "Generate new lesson" is offered.
    Q_PROPERTY(bool canGenerate READ canGenerate NOTIFY changed)
    /// The upgrade text and button are offered: no generations or lessons are left.
    Q_PROPERTY(bool offersUpgrade READ offersUpgrade NOTIFY changed)
    /// Why nothing can be generated on this server, in place of the next step; empty when it can.
    Q_PROPERTY(QString unavailableLine READ unavailableLine NOTIFY changed)
    /// Why the latest job runs without the picture its author chose; empty when nothing went wrong.
    Q_PROPERTY(QString pictureLine READ pictureLine NOTIFY changed)
    /// While processing: how long the job has been running, e.g. "Running for 2 min 05 s".
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)

public:
    struct Services {
        std::shared_ptr<LessonGeneratorRepo> generator;
        std::shared_ptr<ScreenDialogs> dialogs;
        std::shared_ptr<const Clock> clock;
        Sleep sleep;
        /// Shared with the generator form this screen opens.
        std::shared_ptr<const PictureUploadReport> pictureUploads;
    };
    struct Actions {
        /// Puts the lesson editor on the record in this screen's place.
        std::function<void(LessonPtr)> replaceWithEditor;
        /// Opens the generator form; completes when it has gone.
        std::function<QCoro::Task<>()> openGenerator;
        std::function<void()> openUpgradeAccount;
    };

    static constexpr auto kRefreshInterval = std::chrono::seconds(20);
    static inline const QString kNotGiven = QStringLiteral("(not given)");
    static inline const QString kGenerationUnavailable =
        QStringLiteral("Lesson generation is not configured on this server.");
    static inline const QString kPictureNotSent =
        QStringLiteral("The picture could not be sent, so this job cannot use it. Reason: %1");

    /// The first fetch starts when the screen is shown.
    LessonGeneratorStatusWidgetController(Services services, Actions actions, QObject* parent = nullptr);

    bool loading() const { return _loading; }
    bool hasStatus() const { return _status != nullptr; }
    bool processing() const;
    bool completed() const;
    QString statusLine() const;
    QStringList detailLines() const;
    QString quotaLine() const;
    bool canGenerate() const;
    bool offersUpgrade() const;
    QString unavailableLine() const;
    QString pictureLine() const;
    QString elapsedText() const { return _elapsedText; }
    const std::shared_ptr<GenerateLessonStatus>& status() const { return _status; }

    /// The refresh button.
    Q_INVOKABLE void refresh();
    /// "Edit generated lesson".
    Q_INVOKABLE void editLesson();
    /// "Generate new lesson".
    Q_INVOKABLE void generateNewLesson();
    /// "Upgrade account".
    Q_INVOKABLE void upgradeAccount();

    QCoro::Task<> _refreshStatus();
    QCoro::Task<> _goToLesson(LessonPtr lesson);
    QCoro::Task<> _generateNewLesson();

signals:
    void changed();
    void elapsedTextChanged();

protected:
    void onShown() override { refresh(); }

private:
    QCoro::Task<> refreshLater();
    void updateElapsed();

    Services _services;
    Actions _actions;
    std::shared_ptr<GenerateLessonStatus> _status;
    bool _loading = true;
    QString _elapsedText;
    QTimer _elapsedTicker;
};

} // namespace orvalo
