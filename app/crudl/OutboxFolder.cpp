/*
 * Stores an outbox's records as one JSON file each, named by the SHA-256 hex of the record's key,
 * under a per-account folder. The folder is created owner-only on each write. Each file is written
 * whole through QSaveFile. Reading walks the JSON files in name order and hands each file's text
 * to a callback. A file that fails to open, is too large, or is rejected by the callback is logged
 * and left on disk, and reading goes on with the next file.
 */
#include "OutboxFolder.h"

#include "Support/Exception.h"
#include "Support/Log.h"
#include "Support/digest_utils.h"
#include "platform/folder_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orvalo {

// The account enters the path only as a digest, so whatever characters it holds never add a path
// component. Example: what = "progress" gives `dataFolder`/unsent-progress/<64 hex digits>.
QString OutboxFolder::ofAccount(const QString& dataFolder, const std::string& account, const std::string& what) {
    if (dataFolder.isEmpty())
        throw Exception("This system names no data folder for unsent " + what);
    if (account.empty())
        throw Exception("Unsent " + what + " belongs to a signed-in account, and nobody is signed in");
    return QDir(dataFolder).filePath(QString::fromStdString("unsent-" + what + "/" + digest_utils::sha256Hex(account)));
}

OutboxFolder::OutboxFolder(QString path, std::string what, qint64 maxFileBytes)
    : _path(std::move(path)), _what(std::move(what)), _maxFileBytes(maxFileBytes) {}

QString OutboxFolder::fileNameOf(const std::string& key) {
    // A key's file name is always 64 hex characters plus ".json", so a key never shapes a path.
    return QString::fromStdString(digest_utils::sha256Hex(key)) + QStringLiteral(".json");
}

void OutboxFolder::readEach(const std::function<void(const QString& fileName, std::string_view text)>& read) const {
    // Symbolic links are skipped, and sorting by name makes the reading order the same on every
    // run.
    const QFileInfoList files = QDir(_path).entryInfoList({QStringLiteral("*.json")},
                                                          QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        try {
            QFile input(file.filePath());
            if (!input.open(QIODevice::ReadOnly))
                throw Exception("cannot open: " + input.errorString().toStdString());
            // A larger file is not one of ours.
            const QByteArray bytes = input.read(_maxFileBytes + 1);
            if (bytes.size() > _maxFileBytes)
                throw Exception("larger than " + std::to_string(_maxFileBytes) + " bytes");
            read(file.fileName(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        } catch (const std::exception& failure) {
            // describeFailure turns the caught exception into the text of this message.
            log("Unsent " + _what + " in " + file.fileName().toStdString() + " skipped: " + describeFailure(failure));
        }
    }
}

void OutboxFolder::write(const std::string& key, const Json& record) const {
    // Runs on every write, so a folder deleted while the app runs is recreated.
    folder_utils::makeOwnerOnlyFolder(_path);
    // Written aside and renamed into place: a crash leaves the previous file whole.
    QSaveFile file(QDir(_path).filePath(fileNameOf(key)));
    const QByteArray bytes = QByteArray::fromStdString(record.dump());
    // A short write or a failed commit leaves nothing written. QSaveFile discards its temporary
    // file, and the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception("cannot write " + QFileInfo(file.fileName()).fileName().toStdString() + ": " +
                        file.errorString().toStdString());
}

void OutboxFolder::remove(const std::string& key) const {
    QFile file(QDir(_path).filePath(fileNameOf(key)));
    // A failed removal stays silent when the file is already gone; only a file that is still
    // present is logged.
    if (!file.remove() && file.exists())
        log("Sent " + _what + " could not be removed from this computer (" + file.errorString().toStdString() +
            "); it is sent again next time");
}

} // namespace orvalo
