/*
 * Assembles the desktop app's service bundle in two steps. baseServices builds what needs no
 * configuration, and connectBackend adds the identity and REST clients, starting the local server
 * first when the configuration asks for it. The network manager and secret store made by
 * baseServices are the ones both clients use, so baseServices has to run before connectBackend.
 * makeUnconfiguredServices keeps the same base and puts in an identity that only reports why
 * nothing is configured.
 */
#include "DesktopServices.h"

#include "CognitoIdentityClient.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "UnconfiguredIdentity.h"
#include "OvASR/OvASRBuilder.h"
#include "platform/DesktopUrlLauncher.h"
#include "platform/FileDialogPicturePicker.h"
#include "platform/DirectoryAssetBundle.h"
#include "platform/KeychainSecretStore.h"
#include "platform/QSettingsPreferences.h"
#include "platform/QtAudioRecorder.h"
#include "platform/QtSpeechSynthesizer.h"
#include "platform/ScreenSaverInhibitor.h"
#include "platform/StandardAppFolders.h"

#include <QLocale>

namespace orvalo {
namespace {

// One static clock for the whole process; the identity client keeps a reference to it and the
// services a non-owning pointer, so it must outlive both.
const SystemClock kSystemClock;

// Every call makes a new synthesizer and recorder, and preferences are handed over as a factory
// that makes a new QSettingsPreferences each time it is called.
MouthAndEarsServices desktopSpeech(std::shared_ptr<const Clock> clock, std::shared_ptr<const AppFolders> folders) {
    return {std::make_shared<QtSpeechSynthesizer>(), std::make_shared<QtAudioRecorder>(),
            [] { return std::make_shared<QSettingsPreferences>(); }, std::move(folders),
            &OvASRBuilder::createAsr, std::move(clock), &OvASRBuilder::createVoiceActivity};
}

// What every configuration shares.
AppServices baseServices(const QString& assetsRoot) {
    AppServices services;
    services.network = std::make_shared<QNetworkAccessManager>();
    services.secrets = std::make_shared<KeychainSecretStore>();
    services.preferences = std::make_shared<QSettingsPreferences>();
    services.folders = std::make_shared<StandardAppFolders>();
    services.assets = std::make_shared<DirectoryAssetBundle>(assetsRoot);
    services.assetsUrl = QUrl::fromLocalFile(assetsRoot + "/");
    services.urlLauncher = std::make_shared<DesktopUrlLauncher>();
    services.picturePicker = std::make_shared<FileDialogPicturePicker>();
    services.version = std::make_shared<BuildAppVersion>();
    services.systemLocale = QLocale::system().name().toStdString();
    // The aliasing constructor with an empty owner points at kSystemClock without a control block
    // that would ever delete it.
    services.clock = std::shared_ptr<const Clock>(std::shared_ptr<const Clock>{}, &kSystemClock); // not owned: static
    // The lambda captures copies of the shared pointers, so the speech services made later still
    // hold the same clock and folders.
    services.openSpeech = [clock = services.clock, folders = services.folders] { return desktopSpeech(clock, folders); };
    services.openKeepAwake = [] { return std::make_shared<ScreenSaverInhibitor>(); };
    return services;
}

} // namespace

QCoro::Task<AppServices> makeDesktopServices(QString assetsRoot) {
    // Named: GCC 12 mis-destroys temporaries inside co_await expressions.
    auto connecting = connectBackend(baseServices(assetsRoot), AppConfiguration::load(), LocalServer::Launch{});
    co_return co_await connecting;
}

QCoro::Task<AppServices> connectBackend(AppServices services, AppConfiguration configuration,
                                        LocalServer::Launch localServer) {
    if (configuration.startsLocalServer()) {
        auto starting = LocalServer::start(localServer, configuration.identity(), *services.network);
        services.localServer = co_await starting;
        // From here on the configuration is the one served at the started server's address, and
        // the identity and REST settings below are read from it.
        configuration = configuration.servedBy(services.localServer->address());
    }
    // Optional entries: without them sign-in still works.
    try {
        // A failure to read either optional entry is only logged and the field keeps its default;
        // failures of identity() or restApi() further down reach the caller.
        services.passwordRules = configuration.passwordRules();
    } catch (const Exception& failure) {
        log(failure.message() + "; the default password rules apply");
    }
    try {
        services.upgradeRequestEmail = configuration.upgradeRequestEmail();
    } catch (const Exception& failure) {
        log(failure.message() + "; upgrade requests have no recipient");
    }
    // One client serves twice: the REST client holds it as its credentials source, and the
    // services hold it as the identity service.
    auto identity = std::make_shared<CognitoIdentityClient>(configuration.identity(), *services.network,
                                                            services.secrets, kSystemClock);
    const RestApiSettings api = configuration.restApi();
    services.rest = std::make_shared<RestClient>(api.url, api.region, identity, *services.network);
    services.identity = std::move(identity);
    co_return services;
}

AppServices makeUnconfiguredServices(const QString& assetsRoot, const std::string& reason) {
    AppServices services = baseServices(assetsRoot);
    services.identity = std::make_shared<UnconfiguredIdentity>(reason);
    return services;
}

} // namespace orvalo
