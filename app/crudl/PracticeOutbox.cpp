/*
 * Keeps unsent practice events in memory, by event id, and on disk through an OutboxFolder. On
 * construction it loads every readable file. Keeping updates the map first and then writes the
 * file. Removing touches the disk only for an id the map holds.
 */
#include "PracticeOutbox.h"

#include "LessonModel/JsonText.h"
#include "Review/PracticeEventJson.h"
#include "Support/Exception.h"

namespace orvalo {
namespace {

// Far above any event (its two texts are at most 2000 bytes each); a larger file is not one of ours.
constexpr qint64 kMaxEventBytes = 64 * 1024;

} // namespace

std::shared_ptr<PracticeOutbox> PracticeOutbox::forAccount(const QString& dataFolder, const std::string& account) {
    // OutboxFolder::ofAccount throws for an empty folder or account before any outbox exists.
    return std::make_shared<PracticeOutbox>(OutboxFolder::ofAccount(dataFolder, account, "practice"));
}

PracticeOutbox::PracticeOutbox(QString folder) : _files(std::move(folder), "practice", kMaxEventBytes) {
    _files.readEach([this](const QString& fileName, std::string_view text) {
        PracticeEvent event = PracticeEventJson::fromJson(parseJsonObjectText(text));
        // A file whose name is not the digest of its own event id is rejected, so a copied or
        // renamed file cannot add an event under the wrong name.
        if (fileName != OutboxFolder::fileNameOf(event.eventId))
            throw Exception("it holds another event");
        // Two files holding the same event id leave the one read last, by file name order.
        _events.insert_or_assign(event.eventId, std::move(event));
    });
}

void PracticeOutbox::keep(const PracticeEvent& event) {
    // Listed before the write, so a write that throws leaves the event listed and sent in this
    // run.
    _events.insert_or_assign(event.eventId, event);
    _files.write(event.eventId, PracticeEventJson::toJson(event));
}

void PracticeOutbox::remove(const std::string& eventId) {
    // An unknown id leaves the disk untouched.
    if (_events.erase(eventId) != 0)
        _files.remove(eventId);
}

} // namespace orvalo
