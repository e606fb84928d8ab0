/*
 * Shows the author's latest generation job and what they may do next. A refresh clears the status,
 * marks loading, fetches from the generator repository and stores the result or null. Every
 * derived line and flag is worked out from that status each time it is read, and one changed
 * signal covers them all. While the job is processing, each fetch schedules another after
 * kRefreshInterval, and a one-second timer keeps the elapsed text current. "Edit" hands the job's
 * lesson to the editor in this screen's place. "Generate" opens the form and refreshes once it has
 * gone.
 */
#include "LessonGeneratorStatusWidgetController.h"

#include "Async/DetachedTask.h"
#include "Async/NotifyingSetter.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "crudl/RestErrors.h"

#include <QLocale>
#include <QPointer>

namespace orvalo {
namespace {

// These are compared exactly with the status field. Any other value is neither processing nor
// completed and gives no detail lines.
const std::string kProcessing = "Processing";
const std::string kCompleted = "Completed";
const std::string kFailed = "Failed";

// An absent value reads as kNotGiven instead of an empty string.
QString shown(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : LessonGeneratorStatusWidgetController::kNotGiven;
}

// Gives an invalid QDateTime when the stamp is not ISO 8601, and callers test for that.
QDateTime timeOf(const std::string& isoUtc) {
    return QDateTime::fromString(QString::fromStdString(isoUtc), Qt::ISODateWithMs);
}

// A stamp that does not parse is shown as received rather than hidden.
QString localTimeText(const std::string& isoUtc) {
    const QDateTime time = timeOf(isoUtc);
    return time.isValid() ? QLocale().toString(time.toLocalTime(), QLocale::ShortFormat)
                          : QString::fromStdString(isoUtc);
}

// For example, 59 gives "Running for 59 s" and 125 gives "Running for 2 min 05 s", with the
// seconds padded to two digits.
QString runningFor(qint64 seconds) {
    if (seconds < 60)
        return QStringLiteral("Running for %1 s").arg(seconds);
    return QStringLiteral("Running for %1 min %2 s").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

LessonGeneratorStatusWidgetController::LessonGeneratorStatusWidgetController(Services services, Actions actions,
                                                                             QObject* parent)
    : ScreenController(services.dialogs, parent), _services(std::move(services)), _actions(std::move(actions)) {
    // The timer only drives updateElapsed, which starts it while a job is processing and stops it
    // otherwise.
    _elapsedTicker.setInterval(1000);
    connect(&_elapsedTicker, &QTimer::timeout, this, &LessonGeneratorStatusWidgetController::updateElapsed);
    // An upload often ends after the form has gone and this screen shows the job.
    connect(_services.pictureUploads.get(), &PictureUploadReport::changed, this,
            &LessonGeneratorStatusWidgetController::changed);
}

bool LessonGeneratorStatusWidgetController::processing() const { return _status && _status->status == kProcessing; }
bool LessonGeneratorStatusWidgetController::completed() const { return _status && _status->status == kCompleted; }

QString LessonGeneratorStatusWidgetController::statusLine() const {
    return _status ? QStringLiteral("Generating lesson status: ") + QString::fromStdString(_status->status) : QString();
}

QStringList LessonGeneratorStatusWidgetController::detailLines() const {
    if (!_status)
        return {};
    const QString updatedAt = localTimeText(_status->statusUpdatedAt);
    // A running job has no end time yet, so updatedAt goes unused here.
    if (processing())
        return {QStringLiteral("Topic: ") + shown(_status->topic),
                shown(_status->learningLang) + QStringLiteral(" <-> ") + shown(_status->knownLang)};
    if (completed())
        return {QStringLiteral("Lesson generated at ") + updatedAt};
    if (_status->status == kFailed)
        return {QStringLiteral("Lesson failed to generate at ") + updatedAt,
                QStringLiteral("Reason: ") + shown(_status->errorMessage)};
    return {};
}

// The quota is shown for completed, failed and any other non-processing status.
QString LessonGeneratorStatusWidgetController::quotaLine() const {
    if (!_status || processing())
        return {};
    return QStringLiteral("Remaining lesson generate actions quota: ") +
           QString::number(_status->remainingGenerateActions);
}

bool LessonGeneratorStatusWidgetController::canGenerate() const {
    // Only 0 counts as used up: a negative count still lets the author try.
    return _status && !processing() && _status->generationAvailable && _status->remainingGenerateActions != 0 &&
           _status->canCreateLesson;
}

// Within a known, non-processing status with generation available, this is exactly the case
// canGenerate refuses: the count is 0 or canCreateLesson is false. It never holds together with
// unavailableLine, which needs generationAvailable to be false.
bool LessonGeneratorStatusWidgetController::offersUpgrade() const {
    // A larger account does not help on a server that cannot generate.
    return _status && !processing() && _status->generationAvailable && !canGenerate();
}

QString LessonGeneratorStatusWidgetController::unavailableLine() const {
    return _status && !processing() && !_status->generationAvailable ? kGenerationUnavailable : QString();
}

// The report is shared with the generator form, so an upload that fails after the form closed
// still shows here, and its changed signal is forwarded.
QString LessonGeneratorStatusWidgetController::pictureLine() const {
    const QString& failure = _services.pictureUploads->failure();
    return failure.isEmpty() ? QString() : kPictureNotSent.arg(failure);
}

void LessonGeneratorStatusWidgetController::refresh() { startDetached(_refreshStatus(), "Refreshing the generator status"); }

void LessonGeneratorStatusWidgetController::editLesson() {
    // With no status a null lesson is passed, which leads to the "not found" dialog.
    startDetached(_goToLesson(_status ? _status->lesson : nullptr), "Opening the generated lesson");
}

void LessonGeneratorStatusWidgetController::generateNewLesson() {
    startDetached(_generateNewLesson(), "Opening the lesson generator");
}

void LessonGeneratorStatusWidgetController::upgradeAccount() { _actions.openUpgradeAccount(); }

// The services are copied so they outlive the awaits even if the controller is destroyed. Clearing
// the status first makes hasStatus false and lets updateElapsed stop the timer during the fetch.
QCoro::Task<> LessonGeneratorStatusWidgetController::_refreshStatus() {
    QPointer<LessonGeneratorStatusWidgetController> self(this);
    const Services services = _services;
    log("Refreshing status...");
    _status.reset();
    _loading = true;
    emit changed();
    updateElapsed();

    std::shared_ptr<GenerateLessonStatus> received;
    std::string clientFailure;
    try {
        received = co_await services.generator->status();
    } catch (const RestException& failure) {
        clientFailure = describeFailure(failure);
    } catch (const std::exception& failure) {
        log("The generator status cannot be read: " + describeFailure(failure));
    }
    // The error dialog is awaited before the result is applied, so loading stays true while it is
    // open.
    if (!clientFailure.empty() && self)
        co_await services.dialogs->showError(QStringLiteral("Failed to get Generator status"),
                                             QString::fromStdString(clientFailure));
    if (!self)
        co_return;
    // The chain of fetches continues only while the server still reports processing. A failed
    // fetch or a finished job ends it.
    if (received && received->status == kProcessing)
        startDetached(self->refreshLater(), "Refreshing the generator status");
    self->_loading = false;
    self->_status = std::move(received);
    emit self->changed();
    self->updateElapsed();
}

QCoro::Task<> LessonGeneratorStatusWidgetController::refreshLater() {
    QPointer<LessonGeneratorStatusWidgetController> self(this);
    const Sleep sleep = _services.sleep;
    // The controller may be destroyed during the sleep, so the refresh runs only if it still
    // exists.
    co_await sleep(kRefreshInterval);
    if (self)
        co_await self->_refreshStatus();
}

// The action is called last because the editor replaces this screen and this controller goes with
// it.
QCoro::Task<> LessonGeneratorStatusWidgetController::_goToLesson(LessonPtr lesson) {
    if (!lesson) {
        const auto dialogs = _services.dialogs;
        co_await dialogs->showError(QStringLiteral("Lesson not found"),
                                    QStringLiteral("Genrated lesson seem to have been deleted."));
        co_return;
    }
    // Last: the editor takes this screen's place, and this controller goes with it.
    _actions.replaceWithEditor(std::move(lesson));
}

// A failure while opening the form is only logged. The status is refreshed either way, since the
// form may have started a job.
QCoro::Task<> LessonGeneratorStatusWidgetController::_generateNewLesson() {
    QPointer<LessonGeneratorStatusWidgetController> self(this);
    const auto openGenerator = _actions.openGenerator;
    std::string failure;
    try {
        co_await openGenerator();
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    if (!failure.empty())
        log("Opening the lesson generator failed: " + failure);
    if (self)
        co_await self->_refreshStatus();
}

// Clears the text and stops the timer unless the job is processing and its stamp parses.
void LessonGeneratorStatusWidgetController::updateElapsed() {
    const QDateTime since = _status ? timeOf(_status->statusUpdatedAt) : QDateTime();
    if (!processing() || !since.isValid()) {
        _elapsedTicker.stop();
        setAndNotify(this, _elapsedText, QString(), &LessonGeneratorStatusWidgetController::elapsedTextChanged);
        return;
    }
    _elapsedTicker.start();
    // A clock behind the stamp would give a negative count, so it is held at 0. For example, a
    // stamp at 10:00:00 read at 10:02:05 gives 125 seconds.
    const qint64 seconds = std::max<qint64>(0, since.secsTo(_services.clock->now()));
    setAndNotify(this, _elapsedText, runningFor(seconds), &LessonGeneratorStatusWidgetController::elapsedTextChanged);
}

} // namespace orvalo
