/*
 * Downloads a model archive, resuming where an earlier try stopped, and installs it. run() checks
 * the address. _transfer() then fetches the archive into a part file beside the model folder,
 * resuming with an HTTP Range request from the part's size. _checkAndInstall() hashes and unpacks
 * the part on a worker thread into a staging folder and swaps that folder in with renames.
 * Progress reaches the handler through _report(). cancel() sets a flag that is checked after the
 * transfer and after the check, and it aborts the live reply.
 */
#include "ModelDownload.h"

#include "ModelArchive.h"
#include "ModelLocations.h"
#include "Support/Log.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace orvalo {
namespace {

// A stalled transfer (no byte for this long) fails; the next try resumes it.
constexpr int kTransferTimeoutMs = 30'000;

std::string text(const QString& value) { return value.toStdString(); }

// A host name other than localhost gives QHostAddress a null address, which is not loopback, so
// plain HTTP to it is refused.
bool isAllowedSource(const QUrl& url) {
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("file"))
        return true;
    // Plain HTTP only where nobody can sit in between: a stand-in or mirror on this machine.
    return url.scheme() == QLatin1String("http") &&
           (url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback());
}

// The first byte's offset of "bytes FIRST-LAST/TOTAL", or -1.
qint64 rangeStart(const QByteArray& contentRange) {
    // For example, in "bytes 1000-1999/5000" the text from offset 6 up to the dash, "1000", is
    // parsed. A missing prefix or a non-number gives -1.
    if (!contentRange.startsWith("bytes "))
        return -1;
    bool ok = false;
    const qint64 first = contentRange.mid(6, contentRange.indexOf('-') - 6).toLongLong(&ok);
    return ok ? first : -1;
}

// sha256 stays empty when the file could not be read. failure is set for every reason not to
// install.
struct ArchiveCheck {
    QString sha256;
    std::optional<std::string> failure;
};

// Off the UI thread: hashing and unpacking some hundred megabytes takes seconds.
ArchiveCheck checkArchive(const QString& archive, const QString& expectedSha256, const QString& folder) {
    ArchiveCheck check;
    QFile file(archive);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        check.failure = "Cannot read the downloaded archive " + text(archive);
        return check;
    }
    check.sha256 = QString::fromLatin1(hash.result().toHex());
    // With no expected hash, only the unpacking check applies.
    if (!expectedSha256.isEmpty() && check.sha256 != expectedSha256) {
        check.failure = "The archive's SHA-256 is " + text(check.sha256) + ", not " + text(expectedSha256) +
                        " (ORVALO_MODEL_SHA256)";
        return check;
    }
    // Errors become text rather than propagating, so the outcome returns from the worker thread as
    // a plain value.
    try {
        ModelArchive::extract(archive, folder);
    } catch (const std::exception& failure) {
        check.failure = failure.what();
    }
    return check;
}

} // namespace

std::optional<std::chrono::seconds> ModelDownloadProgress::timeLeft() const {
    // For example, 200,000,000 total and 50,000,000 done at 1,000,000 bytes per second gives 150
    // s. Adding 0.5 before truncating rounds to the nearest second.
    if (stage != Stage::Downloading || bytesTotal < 0 || bytesPerSecond <= 0)
        return std::nullopt;
    return std::chrono::seconds(static_cast<long long>((bytesTotal - bytesDone) / bytesPerSecond + 0.5));
}

QUrl ModelDownload::defaultSource() {
    const QString configured = qEnvironmentVariable("ORVALO_MODEL_URL");
    if (!configured.isEmpty())
        return QUrl(configured);
    if (QFileInfo::exists(ModelLocations::userArchive()))
        return QUrl::fromLocalFile(ModelLocations::userArchive());
    return QUrl(QStringLiteral("https://github.com/k2-fsa/sherpa-onnx/releases/download/asr-models/"
                               "sherpa-onnx-whisper-base.tar.bz2"));
}

// cleanPath drops a trailing slash. This matters because the parent is taken as
// QFileInfo(_modelFolder).dir(), which for "a/models/" would be "a/models" itself.
ModelDownload::ModelDownload(QUrl source, QString modelFolder, ProgressHandler onProgress)
    : _source(std::move(source)), _modelFolder(QDir::cleanPath(std::move(modelFolder))),
      _onProgress(std::move(onProgress)) {}

QString ModelDownload::partialFile() const {
    // Named by the address, so that a part of another archive is never resumed.
    const QByteArray tag =
        QCryptographicHash::hash(_source.toEncoded(), QCryptographicHash::Sha256).toHex().left(16);
    const QString name = _source.fileName().isEmpty() ? QStringLiteral("model") : _source.fileName();
    // The name carries the first 16 hex digits of the address's SHA-256. It becomes
    // "model-<digits>.part" when the address has no file name.
    return QFileInfo(_modelFolder).dir().filePath(QStringLiteral(".downloads/%1-%2.part").arg(name, tag));
}

void ModelDownload::cancel() {
    _cancelled = true;
    if (_reply)
        _reply->abort();
}

void ModelDownload::_throwIfCancelled() const {
    if (_cancelled)
        throw ModelDownloadCancelled();
}

void ModelDownload::_report(ModelDownloadProgress::Stage stage) {
    _progress.stage = stage;
    if (_onProgress)
        _onProgress(_progress);
}

QCoro::Task<> ModelDownload::run() {
    // Keeps the object alive across every suspension, so its owner may drop it. shared_from_this
    // throws std::bad_weak_ptr when no shared_ptr owns the object.
    const auto self = shared_from_this();
    if (!isAllowedSource(_source))
        throw Exception("Refusing to download the model from " + text(_source.toDisplayString()) +
                        ": only https:// addresses are trusted");
    if (!QDir().mkpath(QFileInfo(partialFile()).path()))
        throw Exception("Cannot create the folder " + text(QFileInfo(partialFile()).path()));
    log("Model download: from " + text(_source.toDisplayString()) + " into " + text(_modelFolder));
    auto transferring = _transfer();
    co_await transferring;
    auto installing = _checkAndInstall();
    co_await installing;
}

QCoro::Task<> ModelDownload::_transfer() {
    // rangeRefused allows one restart from zero; a second refusal falls through to the error
    // checks.
    for (bool rangeRefused = false;;) {
        QFile part(partialFile());
        const qint64 offset = part.exists() ? part.size() : 0;
        QNetworkRequest request(_source);
        request.setTransferTimeout(kTransferTimeoutMs);
        if (offset > 0) {
            request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + "-");
            log("Model download: resuming after " + std::to_string(offset) + " bytes");
        }
        const std::unique_ptr<QNetworkReply> reply(_network.get(request));
        _reply = reply.get();
        _progress = {};
        // base is the archive offset of this reply's first byte, so progress includes the earlier
        // part.
        qint64 base = offset;
        bool rangeMismatch = false;
        std::optional<std::string> writeFailure;
        QElapsedTimer clock;
        clock.start();
        qint64 receivedNow = 0;
        // Aborting ends the awaited reply; the recorded message is thrown once the reply has
        // finished.
        const auto failWriting = [&] {
            writeFailure = "Cannot write " + text(part.fileName()) + ": " + text(part.errorString());
            reply->abort();
        };
        const auto consume = [&] {
            if (!part.isOpen()) {
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                const bool resumed = status == 206 && rangeStart(reply->rawHeader("Content-Range")) == offset;
                const bool whole = status == 200 || _source.isLocalFile();
                if (status == 206 && !resumed) {
                    rangeMismatch = true;
                    reply->abort();
                }
                if (!resumed && !whole)
                    return; // an error page or another range: never part of the archive
                base = resumed ? offset : 0;
                if (!part.open(resumed ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
                    failWriting();
                    return;
                }
                const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                // For example, resuming at 50,000,000 with a Content-Length of 150,000,000 gives
                // 200,000,000. A missing length gives -1.
                _progress.bytesTotal = length > 0 ? base + length : -1;
            }
            const QByteArray bytes = reply->readAll();
            if (part.write(bytes) != bytes.size()) {
                failWriting();
                return;
            }
            // Reported as written: Qt's own progress signal is held back between bursts.
            receivedNow += bytes.size();
            _progress.bytesDone = base + receivedNow;
            const double seconds = clock.elapsed() / 1000.0;
            // The speed uses only this try's bytes and time, not the resumed part.
            _progress.bytesPerSecond = seconds > 0 ? receivedNow / seconds : 0;
            _report(ModelDownloadProgress::Stage::Downloading);
        };
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), consume);
        co_await reply.get();
        // A local file's reply may end with its bytes still unread.
        if (reply->bytesAvailable() > 0 && !_cancelled)
            consume();
        // Closing flushes what was written. The part stays on disk after a cancel or failure, so
        // the next try can resume from it.
        part.close();
        _throwIfCancelled();
        if (writeFailure)
            throw Exception(*writeFailure);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // 416 means the server cannot serve from the part's size onward. With the part removed,
        // the next iteration asks again without a Range header.
        if ((status == 416 || rangeMismatch) && !rangeRefused) {
            // The part is of no use to the server (it changed, or the part is whole): start again.
            rangeRefused = true;
            QFile::remove(partialFile());
            continue;
        }
        const std::string from = "The download from " + text(_source.toDisplayString()) + " failed: ";
        if (status >= 400)
            throw Exception(from + "HTTP " + std::to_string(status) + " " +
                            text(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        if (reply->error() != QNetworkReply::NoError)
            throw Exception(from + text(reply->errorString()));
        const qint64 size = QFileInfo(partialFile()).size();
        // A short transfer keeps its part, so the next run resumes where it stopped.
        if (_progress.bytesTotal >= 0 && size != _progress.bytesTotal)
            throw Exception(from + "it ended after " + std::to_string(size) + " of " +
                            std::to_string(_progress.bytesTotal) + " bytes");
        if (size == 0)
            throw Exception(from + "it sent nothing");
        co_return;
    }
}

QCoro::Task<> ModelDownload::_checkAndInstall() {
    _report(ModelDownloadProgress::Stage::Checking);
    const QDir parent = QFileInfo(_modelFolder).dir();
    // The staging folder sits in the model folder's own parent, so the renames below stay within
    // one folder. It is deleted on any exit until auto-removal is turned off.
    QTemporaryDir staging(parent.filePath(QStringLiteral(".install-XXXXXX")));
    if (!staging.isValid())
        throw Exception("Cannot create a folder in " + text(parent.path()) + ": " + text(staging.errorString()));
    const QString archive = partialFile();
    // Trimmed and lowercased to match the lowercase hex that toHex produces.
    const QString expected = qEnvironmentVariable("ORVALO_MODEL_SHA256").trimmed().toLower();
    auto checking = QtConcurrent::run(checkArchive, archive, expected, staging.path());
    const ArchiveCheck check = co_await checking;
    // Logged even on a mismatch, so the actual hash can be compared with ORVALO_MODEL_SHA256.
    if (!check.sha256.isEmpty())
        log("Model download: the archive's SHA-256 is " + text(check.sha256));
    if (check.failure) {
        // A damaged or unexpected archive is never resumed: the next try starts afresh.
        QFile::remove(archive);
        throw Exception(*check.failure);
    }
    // A cancel during checking is noticed here, before anything is moved. In that case the checked
    // archive is left in place.
    _throwIfCancelled();

    _report(ModelDownloadProgress::Stage::Installing);
    // The model is public: readable by every user of a shared installation.
    QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString previous = staging.path() + QStringLiteral("-previous");
    const bool replacing = QFileInfo::exists(_modelFolder);
    // The old model moves aside first and the new one moves in second. If the second rename fails,
    // the old model is put back, so the folder holds either the old model or the new one.
    if (replacing && !QDir().rename(_modelFolder, previous))
        throw Exception("Cannot move the old model out of " + text(_modelFolder));
    if (!QDir().rename(staging.path(), _modelFolder)) {
        if (replacing)
            QDir().rename(previous, _modelFolder);
        throw Exception("Cannot install the model into " + text(_modelFolder));
    }
    // The staging path is now the model folder, so the QTemporaryDir must not delete it on
    // destruction.
    staging.setAutoRemove(false);
    if (replacing)
        QDir(previous).removeRecursively();
    // Once the model is installed, the next download starts without a part.
    QFile::remove(archive);
    log("Model download: installed the model in " + text(_modelFolder));
}

} // namespace orvalo
