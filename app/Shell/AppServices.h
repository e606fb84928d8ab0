#pragma once

#include "AppConfiguration.h"
#include "IdentityService.h"
#include "MouthAndEars/MouthAndEars.h"
#include "crudl/RestClient.h"
#include "platform/AppFolders.h"
#include "platform/AppVersion.h"
#include "platform/AssetBundle.h"
#include "platform/Clock.h"
#include "platform/DisplayKeepAwake.h"
#include "platform/PicturePicker.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "platform/UrlLauncher.h"

#include <QNetworkAccessManager>

#include <functional>
#include <memory>
#include <string>

namespace orvalo {

class LocalServer;

/// Everything screens are made with, made once when the main view starts.
/// Screens copy the pointers they need; nothing else is shared between them.
struct AppServices {
    std::shared_ptr<QNetworkAccessManager> network;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<IdentityService> identity;
    /// The backend; null when the configuration could not be read.
    std::shared_ptr<RestClient> rest;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<const AppFolders> folders;
    std::shared_ptr<AssetBundle> assets;
    /// Where the assets are, for views that show a picture, e.g. "file:///usr/share/orvalo/".
    QUrl assetsUrl;
    std::shared_ptr<UrlLauncher> urlLauncher;
    std::shared_ptr<PicturePicker> picturePicker;
    std::shared_ptr<const AppVersion> version;
    PasswordRules passwordRules;
    std::string upgradeRequestEmail;
    /// The operating system's locale name, e.g. "de_DE".
    std::string systemLocale;
    std::shared_ptr<const Clock> clock;
    /// Opens the speech devices and the recogniser for a talking screen, which
    /// holds them while it is open.
    std::function<MouthAndEarsServices()> openSpeech;
    std::function<std::shared_ptr<DisplayKeepAwake>()> openKeepAwake;
    /// The server started for this run when the configuration asks for a local
    /// one, stopped when the last copy of the services goes; null otherwise.
    std::shared_ptr<LocalServer> localServer;
};

} // namespace orvalo
