#pragma once

#include "Async/ScreenController.h"
#include "platform/UrlLauncher.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvalo {

/// The controller of UpgradeAccountWidget.qml: asks the operator for a larger
/// account by e-mail, through the system's mail program.
class UpgradeAccountWidgetController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's screens")
    Q_PROPERTY(QString address READ address CONSTANT)
    /// The request with the address, selectable so that it can be copied.
    Q_PROPERTY(QString requestText READ requestText CONSTANT)

public:
    static constexpr const char* kSubject = "Upgread account request";
    static constexpr const char* kBody = "Kindly please upgrade my account.";

    UpgradeAccountWidgetController(QString address, std::shared_ptr<UrlLauncher> launcher,
                                   std::shared_ptr<ScreenDialogs> dialogs, QObject* parent = nullptr);

    QString address() const { return _address; }
    QString requestText() const;
    /// "mailto:" + address + "?subject=" + subject + "&body=" + body, with subject
    /// and body encoded as query components (a blank becomes "+").
    QUrl mailtoUrl() const;

    /// Opens the mail; without a mail program, an error report "Error" / "Error opening email app.".
    Q_INVOKABLE void prepareEmail();

private:
    QCoro::Task<> _prepareEmail();

    QString _address;
    std::shared_ptr<UrlLauncher> _launcher;
};

} // namespace orvalo
