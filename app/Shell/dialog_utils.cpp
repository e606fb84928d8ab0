/*
 * Opens a QML dialog view over a screen and waits for its controller's finished signal. The two
 * public helpers differ only in the view name, the controller's texts and whether the result is
 * passed on.
 */
#include "dialog_utils.h"

#include "DialogController.h"
#include "Async/QmlDialogView.h"

#include <QCoro/QCoroSignal>
#include <QQuickItem>

namespace orvalo {
namespace {

QCoro::Task<bool> showDialog(QQuickItem* screen, QString viewName, DialogController& controller) {
    // The view is owned here until the coroutine returns, so it is deleted once the dialog has
    // finished.
    const std::unique_ptr<QObject> dialog = openDialogView(screen, viewName, &controller, "The dialog");
    // If the screen is destroyed first, the dialog finishes with false so the await still
    // completes; the connection's context is the controller, so it ends with it.
    QObject::connect(screen, &QObject::destroyed, &controller, [&controller] { controller.finish(false); });
    auto closed = qCoro(&controller, &DialogController::finished);
    co_return co_await closed;
}

} // namespace

QCoro::Task<bool> showConfirmationDialog(QQuickItem* screen, QString message, QString title, QString rejectText) {
    DialogController controller(std::move(title), std::move(message), std::move(rejectText));
    co_return co_await showDialog(screen, QStringLiteral("ConfirmationDialog"), controller);
}

QCoro::Task<> showErrorDialog(QQuickItem* screen, QString title, QString message) {
    DialogController controller(std::move(title), std::move(message));
    co_await showDialog(screen, QStringLiteral("ErrorDialog"), controller);
}

} // namespace orvalo
