#pragma once

#include "AppConfiguration.h"
#include "Async/ScreenController.h"
#include "IdentityService.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvalo {

/// The controller of ChangePasswordPage.qml: the signed-in user's old and new
/// password. A failure shows the service's message and keeps what was typed; a
/// success empties both fields, so that a second press cannot send the old password again.
class ChangePasswordPageController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's screens")
    Q_PROPERTY(QString passwordRules READ passwordRules CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    /// The last attempt changed the password.
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)

public:
    ChangePasswordPageController(std::shared_ptr<IdentityService> identity, PasswordRules rules,
                                 QObject* parent = nullptr);

    QString passwordRules() const { return QString::fromStdString(_rules.description()); }
    bool busy() const { return _busy; }
    QString errorText() const { return _errorText; }
    bool changed() const { return _changed; }

    Q_INVOKABLE void change(const QString& oldPassword, const QString& newPassword);

    QCoro::Task<> changePassword(std::string oldPassword, std::string newPassword);

signals:
    void busyChanged();
    void errorTextChanged();
    void changedChanged();
    /// Each successful change; the view empties both password fields.
    void changeSucceeded();

private:
    void _setBusy(bool busy);
    void _setError(const QString& text);

    std::shared_ptr<IdentityService> _identity;
    PasswordRules _rules;
    bool _busy = false;
    QString _errorText;
    bool _changed = false;
};

} // namespace orvalo
