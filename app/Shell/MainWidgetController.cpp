/*
 * Runs the app's start: start() awaits the Configure function, and when it throws falls back to
 * the Unconfigured services and sets a notice with the reason. It then builds the sign-in
 * controller and the screens over one set of services, announces configured and awaits the
 * sign-in's first step. Afterwards _stepChanged follows the sign-in: it empties the navigator on
 * any step but SignedIn, and on SignedIn it resets the navigator to the "/" route and may set a
 * keychain notice once.
 */
#include "MainWidgetController.h"

#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "Async/NotifyingSetter.h"

#include <QPointer>

namespace orvalo {

MainWidgetController::MainWidgetController(Configure configure, Unconfigured unconfigured, QObject* parent)
    : QObject(parent), _configure(std::move(configure)), _unconfigured(std::move(unconfigured)) {}

// The screens go before the wrapper and the services they use.
MainWidgetController::~MainWidgetController() = default;

// Signs out only when a session is found, and awaits currentUser before signOut. Only
// orvalo::Exception is caught and logged; any other exception leaves the task.
QCoro::Task<> MainWidgetController::makeSureSignedOut(std::shared_ptr<IdentityService> identity) {
    try {
        if (co_await identity->isSignedIn()) {
            co_await identity->currentUser();
            co_await identity->signOut();
        }
    } catch (const Exception& failure) {
        log("makeSureSignedOut: " + failure.message());
    }
}

QCoro::Task<> MainWidgetController::start() {
    // The guard is checked after the configuring co_await, since the controller may be destroyed
    // while it waits and every later step uses its members.
    QPointer<MainWidgetController> self(this);
    AppServices services;
    std::string failed;
    try {
        // Named: GCC 12 mis-destroys temporaries inside co_await expressions.
        auto configuring = _configure();
        services = co_await configuring;
    } catch (const std::exception& failure) {
        log("Configuration failed: " + describeFailure(failure));
        // A non-empty message here is what selects the fallback services and the notice below.
        failed = failureMessage(failure);
    }
    if (!self)
        co_return;
    if (!failed.empty()) {
        // The fallback services still let the main frame and the sign-in screens appear, so the
        // user sees why sign-in is unavailable.
        services = _unconfigured(failed);
        setAndNotify(this, _notice, QString::fromStdString("Sign-in is not available: " + failed),
                     &MainWidgetController::noticeChanged);
    }
    const auto identity = services.identity;
    // The service is captured by value, so the callback keeps it alive without reaching through
    // this controller.
    _signIn = std::make_unique<SignInController>(identity, services.passwordRules, [identity] {
        startDetached(makeSureSignedOut(identity), "makeSureSignedOut");
    });
    connect(_signIn.get(), &SignInController::stepChanged, this, &MainWidgetController::_stepChanged);
    // The services are moved into the screens and are not used after this; the sign-out callback
    // goes through the QPointer in case the controller is gone when it runs.
    _screens = std::make_unique<AppScreens>(std::move(services), _navigator, [self] {
        if (self)
            self->_signIn->signedOut();
    });
    _screens->addRoutes();
    // Set and announced before the sign-in starts, so QML already has signIn, the routes and the
    // onboarding image when the first step arrives.
    _configured = true;
    emit configuredChanged();
    co_await _signIn->start();
}

QUrl MainWidgetController::onboardingImage() const {
    return _screens ? _screens->services().assetsUrl.resolved(QUrl(QStringLiteral("assets/images/icon1024.png")))
                    : QUrl();
}

void MainWidgetController::dismissNotice() { setAndNotify(this, _notice, QString(), &MainWidgetController::noticeChanged); }

void MainWidgetController::_stepChanged() {
    // Any step other than SignedIn empties the stack, so no screen stays from a previous session.
    if (_signIn->step() != SignInController::Step::SignedIn) {
        _navigator.clear();
        return;
    }
    try {
        // resetTo throws for a missing stack or route; the failure is logged and the keychain
        // check below still runs.
        _navigator.resetTo(QStringLiteral("/"));
    } catch (const std::exception& failure) {
        log("Showing the mode selection failed: " + describeFailure(failure));
    }
    const auto& secrets = _screens->services().secrets;
    // The flag limits the notice to once per controller, even across several sign-ins.
    if (!_toldAboutKeychain && secrets && secrets->keepsForThisRunOnly()) {
        _toldAboutKeychain = true;
        setAndNotify(this, _notice,
                     QStringLiteral("This computer has no keychain Orvalo can use, so your sign-in is kept only "
                                    "until Orvalo closes."),
                     &MainWidgetController::noticeChanged);
    }
}

} // namespace orvalo
