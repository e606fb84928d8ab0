#pragma once

#include "AppServices.h"
#include "LocalServer.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace orvalo {

/// The services of the desktop app: the configuration (AppConfiguration::load),
/// the keychain, the identity client, the backend's REST client, QSettings
/// preferences and the installed assets under `assetsRoot`; the local server
/// first when the configuration asks for it. Throws orvalo::Exception when the
/// configuration cannot be used or the local server does not start.
QCoro::Task<AppServices> makeDesktopServices(QString assetsRoot);

/// `services` (their network and secrets set) with the identity client and the
/// REST client of `configuration`. When it asks for a local server, that server
/// is started first as `localServer` says, the services hold it, and both
/// clients talk to it. Throws orvalo::Exception as makeDesktopServices.
QCoro::Task<AppServices> connectBackend(AppServices services, AppConfiguration configuration,
                                        LocalServer::Launch localServer);

/// The same without a configuration: the identity service says `reason` and
/// there is no backend.
AppServices makeUnconfiguredServices(const QString& assetsRoot, const std::string& reason);

} // namespace orvalo
