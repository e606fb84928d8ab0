#pragma once

#include "AppConfiguration.h"
#include "platform/ServiceProcess.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace orvalo {

/// The orvalo-server the app runs for itself when its configuration asks for a
/// local server: on loopback at a port the server chooses, on SQLite in a data
/// folder of its own (owner-only: the database and the signing key), accounts
/// confirmed without e-mail. Stopped when this object goes, which the app's end does.
class LocalServer {
public:
    struct Launch {
        QString program;  ///< the orvalo-server binary
        QString dataDir;  ///< made if missing; owner-only
        std::chrono::milliseconds readyWithin{30000};
    };

    /// orvalo-server beside the running program (the build tree), else in the
    /// installed layout's bin folder relative to it; never a search of PATH.
    /// Throws orvalo::Exception naming the places looked at.
    static QString installedProgram();
    /// "orvalo/local-server" in the user's data folder (~/.local/share), beside
    /// the recognition model.
    static QString userDataDir();

    /// Starts the server with the ids of `identity` and completes once it answers
    /// /healthz as the server started here, not another program at that port.
    /// Throws orvalo::Exception saying why it did not start; the log has its output.
    static QCoro::Task<std::unique_ptr<LocalServer>> start(Launch launch, IdentitySettings identity,
                                                           QNetworkAccessManager& network);

    /// "http://127.0.0.1:PORT/".
    QUrl address() const { return _address; }
    qint64 processId() const { return _process.processId(); }
    bool isRunning() const { return _process.isRunning(); }

private:
    LocalServer() : _process("orvalo-server") {}

    QCoro::Task<> _waitUntilAnswering(QString instanceId, QNetworkAccessManager& network,
                                      std::chrono::milliseconds timeout);

    ServiceProcess _process;
    QUrl _address;
};

} // namespace orvalo
