/*
 * Drives ModelDownloadDialog.qml through three stages: Offer, Downloading and Failed. download
 * makes a ModelDownload from the factory and runs _download detached. The progress callback
 * updates _progress for the fraction and text properties. _download maps the outcome: cancelled
 * goes back to Offer, an error goes to Failed with its text, and success emits finished(true). The
 * _finished flag ensures finished is emitted at most once, even across decline and destruction.
 */
#include "ModelDownloadDialogController.h"

#include "Async/DetachedTask.h"
#include "OvASR/ModelLocations.h"
#include "Support/Log.h"

#include <QFileInfo>
#include <QPointer>
#include <QStringList>

namespace orvalo {
namespace {

// Decimal megabytes with one decimal: 12345678 bytes give "12.3 MB".
QString megabytes(qint64 bytes) { return QStringLiteral("%1 MB").arg(bytes / 1e6, 0, 'f', 1); }

QString duration(std::chrono::seconds left) {
    if (left.count() < 60)
        return QStringLiteral("%1 s left").arg(left.count());
    // 125 s give "2 min 5 s left".
    return QStringLiteral("%1 min %2 s left").arg(left.count() / 60).arg(left.count() % 60);
}

} // namespace

ModelDownloadDialogController::ModelDownloadDialogController(QUrl source, QString modelFolder,
                                                             DownloadFactory makeDownload, QObject* parent)
    : QObject(parent), _source(std::move(source)), _modelFolder(std::move(modelFolder)),
      _makeDownload(std::move(makeDownload)) {}

ModelDownloadDialogController::~ModelDownloadDialogController() {
    // Setting _finished first stops decline and download from acting during teardown; the running
    // download is asked to cancel.
    _finished = true;
    if (_running)
        _running->cancel();
}

QString ModelDownloadDialogController::offerText() const {
    // The size uses integer division, so the megabyte count is truncated.
    return QStringLiteral("Orvalo needs its speech recognition model to hear your answers: Whisper base, "
                          "exported for sherpa-onnx, about %1 MB. It is downloaded once from\n%2\n"
                          "and stored in\n%3")
        .arg(ModelDownload::kApproximateBytes / 1'000'000)
        .arg(_source.toDisplayString(), _modelFolder);
}

QString ModelDownloadDialogController::manualStepsText() const {
    const QStringList names{ModelLocations::fileNames().begin(), ModelLocations::fileNames().end()};
    return QStringLiteral("To install the model by hand: run scripts/fetch-model.sh from Orvalo's sources, or "
                          "\"orvalo_team --download-model\" on a machine with internet access; or download "
                          "%1 elsewhere and put it in %2; or unpack it and start Orvalo with ORVALO_MODEL_DIR "
                          "naming the folder that holds %3.")
        .arg(_source.fileName(), QFileInfo(_modelFolder).path(), names.join(QStringLiteral(", ")));
}

double ModelDownloadDialogController::fraction() const {
    // Outside the Downloading stage, or with an unknown total, the value is -1, which the dialog
    // reads as indeterminate.
    if (_progress.stage != ModelDownloadProgress::Stage::Downloading || _progress.bytesTotal <= 0)
        return -1;
    return static_cast<double>(_progress.bytesDone) / static_cast<double>(_progress.bytesTotal);
}

QString ModelDownloadDialogController::progressText() const {
    using StageOfDownload = ModelDownloadProgress::Stage;
    if (_progress.stage == StageOfDownload::Checking)
        return QStringLiteral("Checking the archive…");
    if (_progress.stage == StageOfDownload::Installing)
        return QStringLiteral("Installing the model…");
    QString text = megabytes(_progress.bytesDone);
    if (_progress.bytesTotal > 0)
        text += QStringLiteral(" of ") + megabytes(_progress.bytesTotal);
    if (_progress.bytesPerSecond > 0)
        text += QStringLiteral(" · ") + megabytes(static_cast<qint64>(_progress.bytesPerSecond)) + QStringLiteral("/s");
    if (const auto left = _progress.timeLeft())
        text += QStringLiteral(" · ") + duration(*left);
    return text;
}

void ModelDownloadDialogController::download() {
    // A running download is never started twice; from Failed this is the retry.
    if (_stage == Stage::Downloading || _finished)
        return;
    // The QPointer lets the progress callback, which the download holds, stop touching the
    // controller once it has been destroyed.
    const QPointer<ModelDownloadDialogController> self(this);
    _running = _makeDownload([self](const ModelDownloadProgress& progress) {
        if (!self)
            return;
        self->_progress = progress;
        emit self->progressChanged();
    });
    // Progress is reset so a retry does not show the previous attempt's numbers.
    _progress = {};
    emit progressChanged();
    _setStage(Stage::Downloading);
    startDetached(_download(), "Downloading the speech recognition model");
}

QCoro::Task<> ModelDownloadDialogController::_download() {
    const QPointer<ModelDownloadDialogController> self(this);
    // The local copy keeps the download alive even if _running is reset or replaced while it runs.
    const std::shared_ptr<ModelDownload> running = _running;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        auto downloading = running->run();
        co_await downloading;
    } catch (const ModelDownloadCancelled&) {
        cancelled = true;
    } catch (const std::exception& caught) {
        failure = QString::fromStdString(caught.what());
    }
    // self is checked first so that _finished is read only on a live controller; after decline the
    // outcome is ignored.
    if (!self || _finished)
        co_return;
    _running.reset();
    if (cancelled) {
        log("Model download: cancelled");
        _setStage(Stage::Offer);
    } else if (failure) {
        log("Model download failed: " + failure->toStdString());
        _failureText = *failure;
        _setStage(Stage::Failed);
    } else {
        _finished = true;
        emit finished(true);
    }
}

void ModelDownloadDialogController::cancel() {
    // This only asks the download to stop; the stage returns to Offer once run ends with
    // ModelDownloadCancelled.
    if (_running)
        _running->cancel();
}

void ModelDownloadDialogController::decline() {
    // Repeated calls, such as the screen closing after "Not now", emit finished only once.
    if (_finished)
        return;
    _finished = true;
    if (_running)
        _running->cancel();
    emit finished(false);
}

void ModelDownloadDialogController::_setStage(Stage stage) {
    // Unchanged stages emit nothing, so QML is not refreshed needlessly.
    if (_stage == stage)
        return;
    _stage = stage;
    emit stageChanged();
}

} // namespace orvalo
