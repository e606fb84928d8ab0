#include "ProgressOutbox.h"

#include "LessonModel/JsonText.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "Support/digest_utils.h"
#include "platform/folder_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orvalo {
namespace {

// Far above any lesson's record; a larger file is not one of ours.
constexpr qint64 kMaxRecordBytes = 4 * 1024 * 1024;

QString fileNameOf(const std::string& lessonId) {
    return QString::fromStdString(digest_utils::sha256Hex(lessonId)) + QStringLiteral(".json");
}

QByteArray readRecordFile(const QFileInfo& file) {
    QFile input(file.filePath());
    if (!input.open(QIODevice::ReadOnly))
        throw Exception("cannot open: " + input.errorString().toStdString());
    const QByteArray bytes = input.read(kMaxRecordBytes + 1);
    if (bytes.size() > kMaxRecordBytes)
        throw Exception("larger than " + std::to_string(kMaxRecordBytes) + " bytes");
    return bytes;
}

} // namespace

std::shared_ptr<ProgressOutbox> ProgressOutbox::forAccount(const QString& dataFolder, const std::string& account) {
    if (dataFolder.isEmpty())
        throw Exception("This system names no data folder for unsent progress");
    if (account.empty())
        throw Exception("Unsent progress belongs to a signed-in account, and nobody is signed in");
    return std::make_shared<ProgressOutbox>(QDir(dataFolder).filePath(
        QStringLiteral("unsent-progress/") + QString::fromStdString(digest_utils::sha256Hex(account))));
}

ProgressOutbox::ProgressOutbox(QString folder) : _folder(std::move(folder)) {
    const QFileInfoList files = QDir(_folder).entryInfoList({QStringLiteral("*.json")},
                                                           QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        try {
            const QByteArray bytes = readRecordFile(file);
            KeptProgress record = LessonProgressStatus::fromJson(
                parseJsonObjectText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
            if (file.fileName() != fileNameOf(record->lessonId))
                throw Exception("it holds the record of another lesson");
            _records[record->lessonId] = std::move(record);
        } catch (const std::exception& failure) {
            log("Unsent progress in " + file.fileName().toStdString() + " skipped: " + describeFailure(failure));
        }
    }
}

QString ProgressOutbox::_pathOf(const std::string& lessonId) const {
    return QDir(_folder).filePath(fileNameOf(lessonId));
}

KeptProgress ProgressOutbox::keep(const LessonProgressStatus& record) {
    const Json json = record.toJson();
    KeptProgress kept = LessonProgressStatus::fromJson(json);
    _records[kept->lessonId] = kept;
    folder_utils::makeOwnerOnlyFolder(_folder);
    // Written aside and renamed into place: a crash leaves the previous file whole.
    QSaveFile file(_pathOf(kept->lessonId));
    const QByteArray bytes = QByteArray::fromStdString(json.dump());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception("cannot write " + QFileInfo(file.fileName()).fileName().toStdString() + ": " +
                        file.errorString().toStdString());
    return kept;
}

void ProgressOutbox::remove(const KeptProgress& record) {
    const auto entry = _records.find(record->lessonId);
    if (entry == _records.end() || entry->second != record)
        return;
    _records.erase(entry);
    QFile file(_pathOf(record->lessonId));
    if (!file.remove() && file.exists())
        log("Sent progress could not be removed from this computer (" + file.errorString().toStdString() +
            "); it is sent again next time");
}

} // namespace orvalo
