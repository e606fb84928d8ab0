/*
 * Keeps the latest unsent progress record of each lesson, in memory by lesson id and on disk
 * through an OutboxFolder. Keep stores an immutable copy. Remove drops a record only while that
 * same copy is still the lesson's latest, so an acknowledgement for an older record never erases a
 * newer one.
 */
#include "ProgressOutbox.h"

#include "LessonModel/JsonText.h"
#include "Support/Exception.h"

namespace orvalo {
namespace {

// Far above any lesson's record; a larger file is not one of ours.
constexpr qint64 kMaxRecordBytes = 4 * 1024 * 1024;

} // namespace

std::shared_ptr<ProgressOutbox> ProgressOutbox::forAccount(const QString& dataFolder, const std::string& account) {
    return std::make_shared<ProgressOutbox>(OutboxFolder::ofAccount(dataFolder, account, "progress"));
}

ProgressOutbox::ProgressOutbox(QString folder) : _files(std::move(folder), "progress", kMaxRecordBytes) {
    _files.readEach([this](const QString& fileName, std::string_view text) {
        KeptProgress record = LessonProgressStatus::fromJson(parseJsonObjectText(text));
        // A file whose name is not the digest of its record's lesson id is rejected.
        if (fileName != OutboxFolder::fileNameOf(record->lessonId))
            throw Exception("it holds the record of another lesson");
        _records[record->lessonId] = std::move(record);
    });
}

KeptProgress ProgressOutbox::keep(const LessonProgressStatus& record) {
    const Json json = record.toJson();
    // A round trip through JSON, so the kept copy matches the file exactly and does not share
    // state with the caller's record.
    KeptProgress kept = LessonProgressStatus::fromJson(json);
    // Listed before the write, so a failed write still leaves the copy listed.
    _records[kept->lessonId] = kept;
    _files.write(kept->lessonId, json);
    return kept;
}

void ProgressOutbox::remove(const KeptProgress& record) {
    const auto entry = _records.find(record->lessonId);
    // Pointer comparison: if a later keep replaced the copy for this lesson, the earlier one is
    // stale, and nothing is removed.
    if (entry == _records.end() || entry->second != record)
        return;
    _records.erase(entry);
    _files.remove(record->lessonId);
}

} // namespace orvalo
