#pragma once

#include "AppScreens.h"
#include "AppServices.h"
#include "Navigator.h"
#include "SignInController.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orvalo {

/// The controller of MainWidget.qml, the root view: configures the services
/// (the loading view shows meanwhile, also while a local server starts), then
/// puts the routes behind the sign-in wrapper. A configuration that fails still
/// reaches the main frame, whose notice and sign-in screens then say why
/// sign-in is not available.
class MainWidgetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program's entry point")
    Q_PROPERTY(bool configured READ configured NOTIFY configuredChanged)
    /// Null until configured.
    Q_PROPERTY(orvalo::SignInController* signIn READ signIn NOTIFY configuredChanged)
    Q_PROPERTY(orvalo::Navigator* navigator READ navigator CONSTANT)
    /// A message the user is shown once above the screens; empty when none.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    /// The onboarding page's picture; empty until configured.
    Q_PROPERTY(QUrl onboardingImage READ onboardingImage NOTIFY configuredChanged)

public:
    /// Makes the services from the configuration; throws orvalo::Exception when it cannot.
    using Configure = std::function<QCoro::Task<AppServices>()>;
    /// The services that need no configuration, for when Configure fails.
    using Unconfigured = std::function<AppServices(const std::string& reason)>;

    MainWidgetController(Configure configure, Unconfigured unconfigured, QObject* parent = nullptr);
    ~MainWidgetController() override;

    /// Signs out a user left signed in, before the onboarding page; an
    /// expected failure (orvalo::Exception) is dropped.
    static QCoro::Task<> makeSureSignedOut(std::shared_ptr<IdentityService> identity);

    bool configured() const { return _configured; }
    SignInController* signIn() const { return _signIn.get(); }
    Navigator* navigator() { return &_navigator; }
    QString notice() const { return _notice; }
    QUrl onboardingImage() const;
    /// Null until configured.
    AppScreens* screens() const { return _screens.get(); }

    /// Configures and checks for a stored sign-in; completes once the wrapper shows its first step.
    QCoro::Task<> start();
    Q_INVOKABLE void dismissNotice();

signals:
    void configuredChanged();
    void noticeChanged();

private:
    void _stepChanged();

    Configure _configure;
    Unconfigured _unconfigured;
    Navigator _navigator;
    std::unique_ptr<SignInController> _signIn;
    std::unique_ptr<AppScreens> _screens;
    bool _configured = false;
    bool _toldAboutKeychain = false;
    QString _notice;
};

} // namespace orvalo
