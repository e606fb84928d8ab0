/*
 * Builds a mailto link from the stored address and the fixed subject and body, then hands it to
 * the URL launcher in a detached task. When the launcher reports failure, the failure is logged
 * and an error dialog is awaited through the screen's dialogs. requestText gives the same address
 * as plain text.
 */
#include "UpgradeAccountWidgetController.h"

#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <QPointer>

namespace orvalo {
namespace {

// A query component: unreserved characters stay, a blank becomes "+", the rest is percent-encoded.
QByteArray queryComponent(const QString& text) {
    // QUrl::toPercentEncoding leaves only A-Z a-z 0-9 - . _ ~ unencoded, so a literal "+" is
    // already "%2B" before blanks become "+"; "Kindly please" turns into "Kindly+please".
    return QUrl::toPercentEncoding(text).replace("%20", "+");
}

} // namespace

UpgradeAccountWidgetController::UpgradeAccountWidgetController(QString address, std::shared_ptr<UrlLauncher> launcher,
                                                               std::shared_ptr<ScreenDialogs> dialogs, QObject* parent)
    : ScreenController(std::move(dialogs), parent), _address(std::move(address)), _launcher(std::move(launcher)) {}

QString UpgradeAccountWidgetController::requestText() const {
    return QStringLiteral("Please ask to upgrade account via email to ") + _address;
}

QUrl UpgradeAccountWidgetController::mailtoUrl() const {
    // The "@" is excluded from encoding so it stays literal; other reserved characters in the
    // address are percent-encoded.
    const QByteArray address = QUrl::toPercentEncoding(_address, "@");
    return QUrl::fromEncoded("mailto:" + address + "?subject=" + queryComponent(kSubject) +
                                 "&body=" + queryComponent(kBody),
                             QUrl::StrictMode);
}

void UpgradeAccountWidgetController::prepareEmail() { startDetached(_prepareEmail(), "Preparing the upgrade e-mail"); }

QCoro::Task<> UpgradeAccountWidgetController::_prepareEmail() {
    if (_launcher->openUrl(mailtoUrl()))
        co_return;
    log("Error opening email app.");
    auto showing = dialogs()->showError(QStringLiteral("Error"), QStringLiteral("Error opening email app."));
    co_await showing;
}

} // namespace orvalo
