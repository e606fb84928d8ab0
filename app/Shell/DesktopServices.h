#pragma once

#include "AppServices.h"

#include <QString>

namespace orvalo {

/// The services of the desktop app: the configuration (ORVALO_CONFIG or the
/// built-in document), the keychain, the identity client, the backend's REST
/// client, QSettings preferences and the installed assets under `assetsRoot`.
/// Throws orvalo::Exception when the configuration cannot be used.
AppServices makeDesktopServices(const QString& assetsRoot);

/// The same without a configuration: the identity service says `reason` and
/// there is no backend.
AppServices makeUnconfiguredServices(const QString& assetsRoot, const std::string& reason);

} // namespace orvalo
