/*
 * Asks the desktop's screen-saver service over D-Bus to hold off sleep and to lift that hold,
 * without waiting for replies. The shared Hold records whether a hold is wanted and the cookie the
 * service returned. keepAwake sets the wish and sends Inhibit. The reply handler then stores the
 * cookie, or hands it straight back when release came first. release sends UnInhibit for a stored
 * cookie.
 */
#include "ScreenSaverInhibitor.h"

#include "Support/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace orvalo {
namespace {

QDBusMessage screenSaverCall(const char* method) {
    // The service name also serves as the interface name.
    return QDBusMessage::createMethodCall(ScreenSaverInhibitor::kService, ScreenSaverInhibitor::kPath,
                                          ScreenSaverInhibitor::kService, method);
}

void unInhibit(QDBusConnection& bus, uint cookie) {
    bus.asyncCall(screenSaverCall("UnInhibit") << cookie);
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QString reason)
    : _bus(std::move(bus)), _reason(std::move(reason)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() { release(); }

void ScreenSaverInhibitor::keepAwake() {
    // A repeated keepAwake with no release in between sends nothing.
    if (_hold->wanted)
        return;
    _hold->wanted = true;
    if (!_bus.isConnected()) {
        log("The display may sleep: no session bus to ask " + std::string(kService));
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(screenSaverCall("Inhibit") << "Orvalo" << _reason));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [hold = _hold, bus = _bus](QDBusPendingCallWatcher* finished) mutable {
                         finished->deleteLater();
                         const QDBusPendingReply<uint> reply = *finished;
                         if (reply.isError()) {
                             log("The display may sleep: " + std::string(kService) + " answered " +
                                 reply.error().name().toStdString() + ": " + reply.error().message().toStdString());
                             return;
                         }
                         if (hold->wanted)
                             hold->cookie = reply.value();
                         else
                             unInhibit(bus, reply.value()); // released before the answer came
                     });
}

void ScreenSaverInhibitor::release() {
    _hold->wanted = false;
    // Without a cookie yet, clearing wanted is enough: the pending reply then sends UnInhibit
    // itself.
    if (_hold->cookie) {
        unInhibit(_bus, *_hold->cookie);
        _hold->cookie.reset();
    }
}

} // namespace orvalo
