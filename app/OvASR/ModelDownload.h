#pragma once

#include "Support/Exception.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace orvalo {

/// The user stopped the download.
class ModelDownloadCancelled : public Exception {
public:
    ModelDownloadCancelled() : Exception("The download was cancelled") {}
};

struct ModelDownloadProgress {
    enum class Stage { Downloading, Checking, Installing };
    Stage stage = Stage::Downloading;
    qint64 bytesDone = 0;  ///< of the whole archive, an earlier try's part included
    qint64 bytesTotal = -1; ///< -1 while unknown
    double bytesPerSecond = 0; ///< over this try's transfer
    /// While downloading, when the size and the speed are known.
    std::optional<std::chrono::seconds> timeLeft() const;
};

/// Downloads the recognition model's release archive and installs its model
/// into one folder. An interrupted transfer is resumed by the next run (HTTP
/// range requests); its part waits in a download folder beside the model's.
/// The archive is checked (its SHA-256, logged, must equal ORVALO_MODEL_SHA256
/// when that is set; it must unpack to the three model files with the metadata
/// the recogniser reads) and the model swapped in by renames, so the folder
/// holds the old state or the whole new model, never a part.
///
/// Make it with std::make_shared: a running download holds itself until it ends,
/// so its owner may drop it after cancel().
class ModelDownload : public std::enable_shared_from_this<ModelDownload> {
public:
    /// ORVALO_MODEL_URL when set, else the archive put beside the user's model
    /// folder when it is there, else the publisher's release archive.
    static QUrl defaultSource();
    /// The archive's size as published, for telling the user before they start.
    static constexpr qint64 kApproximateBytes = 200'000'000;

    using ProgressHandler = std::function<void(const ModelDownloadProgress&)>;

    ModelDownload(QUrl source, QString modelFolder, ProgressHandler onProgress = {});

    /// Throws ModelDownloadCancelled after cancel(), otherwise orvalo::Exception
    /// naming the address and the error. Only https:// (http:// on this machine
    /// only) and file:// addresses are fetched.
    QCoro::Task<> run();
    /// Stops the transfer; a finished archive is no longer installed.
    void cancel();
    /// Where the transfer's part is kept between tries.
    QString partialFile() const;

private:
    QCoro::Task<> _transfer();
    QCoro::Task<> _checkAndInstall();
    void _report(ModelDownloadProgress::Stage stage);
    void _throwIfCancelled() const;

    QUrl _source;
    QString _modelFolder;
    ProgressHandler _onProgress;
    QNetworkAccessManager _network;
    QPointer<QNetworkReply> _reply;
    bool _cancelled = false;
    ModelDownloadProgress _progress;
};

} // namespace orvalo
