#pragma once

#include "OutboxFolder.h"
#include "Review/PracticeEvent.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvalo {

/// Practice events the backend has not acknowledged yet, kept on this computer
/// until it has, so that neither the backend being away nor a restart loses
/// one. One owner-only folder per account; each event is its JSON form in a
/// file named by a digest of its id.
class PracticeOutbox {
public:
    /// The outbox of `account` (IdentityService::signedInAccount) under `dataFolder`.
    /// Throws orvalo::Exception when either is empty.
    static std::shared_ptr<PracticeOutbox> forAccount(const QString& dataFolder, const std::string& account);

    /// Reads the events kept in `folder`; a file that cannot be read is logged
    /// and left where it is, and the others are read all the same.
    explicit PracticeOutbox(QString folder);

    /// The events not acknowledged yet, by event id.
    const std::map<std::string, PracticeEvent>& events() const { return _events; }
    bool empty() const { return _events.empty(); }

    /// Keeps `event` until it is removed. It is listed even when writing it
    /// fails; the failure is then thrown (orvalo::Exception) for the caller to report.
    void keep(const PracticeEvent& event);
    /// Forgets the event `eventId` once the backend has it. A file that cannot
    /// be removed is logged; its event then comes back with the next reading,
    /// and the backend keeps it once.
    void remove(const std::string& eventId);

    const QString& folder() const { return _files.path(); }

private:
    OutboxFolder _files;
    std::map<std::string, PracticeEvent> _events;
};

} // namespace orvalo
