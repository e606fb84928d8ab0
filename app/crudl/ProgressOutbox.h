#pragma once

#include "LessonModel/LessonProgressStatus.h"
#include "OutboxFolder.h"

#include <QString>

#include <map>
#include <memory>
#include <string>

namespace orvalo {

/// A progress record as it was kept; nobody changes it afterwards.
using KeptProgress = std::shared_ptr<const LessonProgressStatus>;

/// Progress records the backend has not acknowledged yet, kept on this computer
/// until it has, so that closing the screen, signing out or quitting loses none.
/// One owner-only folder per account; each record is its JSON form in a file
/// named by a digest of its lesson id (the id comes from the backend or a lesson
/// file and never names a path itself).
class ProgressOutbox {
public:
    /// The outbox of `account` (IdentityService::signedInAccount) under `dataFolder`.
    /// Throws orvalo::Exception when either is empty.
    static std::shared_ptr<ProgressOutbox> forAccount(const QString& dataFolder, const std::string& account);

    /// Reads the records kept in `folder`; a file that cannot be read is logged
    /// and left where it is, and the others are read all the same.
    explicit ProgressOutbox(QString folder);

    /// The records not acknowledged yet, by lesson id.
    const std::map<std::string, KeptProgress>& records() const { return _records; }
    bool empty() const { return _records.empty(); }

    /// Keeps a copy of `record` in place of any earlier one of its lesson and
    /// returns it. The copy is listed even when writing it fails; the failure is
    /// then thrown (orvalo::Exception) for the caller to report.
    KeptProgress keep(const LessonProgressStatus& record);
    /// Forgets `record` once the backend has it or no longer wants it, unless a
    /// later record of its lesson was kept meanwhile. A file that cannot be
    /// removed is logged; its record then comes back with the next reading.
    void remove(const KeptProgress& record);

    const QString& folder() const { return _files.path(); }

private:
    OutboxFolder _files;
    std::map<std::string, KeptProgress> _records;
};

} // namespace orvalo
