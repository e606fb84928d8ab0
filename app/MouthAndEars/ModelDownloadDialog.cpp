#include "ModelDownloadDialog.h"

#include "Async/QmlDialogView.h"
#include "ModelDownloadDialogController.h"
#include "OvASR/ModelLocations.h"

#include <QCoro/QCoroSignal>
#include <QQuickItem>

namespace orvalo {

// Shows the model download dialog and waits for the controller's finished signal. The controller
// lives in this coroutine's frame and the dialog in a unique_ptr, so both are destroyed when the
// result is returned. If the screen is destroyed first, decline ends the wait with false.
QCoro::Task<bool> showModelDownloadDialog(QQuickItem* place) {
    const QUrl source = ModelDownload::defaultSource();
    const QString folder = ModelLocations::userModelFolder();
    // The factory captures source and folder by value, because each try, including a retry, makes
    // a new download.
    ModelDownloadDialogController controller(source, folder, [source, folder](ModelDownload::ProgressHandler onProgress) {
        return std::make_shared<ModelDownload>(source, folder, std::move(onProgress));
    });
    const std::unique_ptr<QObject> dialog =
        openDialogView(place, QStringLiteral("ModelDownloadDialog"), &controller, "The model download dialog");
    // A screen that closes under the dialog ends it too.
    QObject::connect(place, &QObject::destroyed, &controller, &ModelDownloadDialogController::decline);
    // The awaited value is the bool carried by finished, true only after a completed install.
    auto closed = qCoro(&controller, &ModelDownloadDialogController::finished);
    const bool installed = co_await closed;
    co_return installed;
}

} // namespace orvalo
