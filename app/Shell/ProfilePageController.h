#pragma once

#include "Async/ScreenController.h"
#include "IdentityService.h"
#include "platform/Preferences.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orvalo {

/// The controller of ProfilePage.qml, the route "/profile": who is signed in,
/// and signing out, changing the password, deleting the account, clearing
/// this device's preferences, asking for an upgrade and opening the progress.
class ProfilePageController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's screens")
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY statusChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY statusChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY statusChanged)
    /// Empty when the sign-in details carry no e-mail address (federated sign-in).
    Q_PROPERTY(QString email READ email NOTIFY statusChanged)
    /// Why the last reading of the status failed, or empty; what was read before stays shown.
    Q_PROPERTY(QString statusProblem READ statusProblem NOTIFY statusChanged)
    /// What the last action did or why it failed, e.g. what "Clear local data" cleared.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    /// An account action runs; its buttons wait.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Actions {
        /// The user is signed out (after "Sign out" or a deleted account).
        std::function<void()> signedOut;
        std::function<void()> openChangePassword;
        std::function<void()> openUpgradeAccount;
        /// The progress of the languages chosen on the mode selection.
        std::function<void()> openProgress;
    };

    ProfilePageController(std::shared_ptr<IdentityService> identity, std::shared_ptr<Preferences> prefs,
                          std::shared_ptr<ScreenDialogs> dialogs, Actions actions, QObject* parent = nullptr);

    /// The preference keys "Clear local data" removes: languages, voices, speed and when to listen.
    static std::vector<std::string> localDataKeys();

    bool signedIn() const { return _signedIn; }
    QString userName() const { return _userName; }
    QString userId() const { return _userId; }
    QString email() const { return _email; }
    QString statusProblem() const { return _statusProblem; }
    QString notice() const { return _notice; }
    bool busy() const { return _busy; }

    /// Reads the user status again (`_getUserStatus`); also the pull-down gesture. Also when shown.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void clearLocalData();
    Q_INVOKABLE void deleteAccount();
    Q_INVOKABLE void changePassword();
    Q_INVOKABLE void upgradeAccount();
    Q_INVOKABLE void openProgress();

    QCoro::Task<> getUserStatus();

signals:
    void statusChanged();
    void noticeChanged();
    void busyChanged();

protected:
    void onShown() override { refresh(); }

private:
    QCoro::Task<> _logout();
    QCoro::Task<> _clearLocalData();
    QCoro::Task<> _deleteAccount();
    void _setNotice(const QString& notice);
    void _setBusy(bool busy);

    std::shared_ptr<IdentityService> _identity;
    std::shared_ptr<Preferences> _prefs;
    Actions _actions;
    bool _signedIn = false;
    QString _userName;
    QString _userId;
    QString _email;
    QString _statusProblem;
    QString _notice;
    bool _busy = false;
};

} // namespace orvalo
