#pragma once

#include "LessonModel/Json.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace orvalo {

/// The files of an outbox: records the backend has not acknowledged yet, each
/// the JSON form of one record in a file named by a digest of its key (the key
/// comes from elsewhere and never names a path itself), in a folder only its
/// owner may enter. `what` names the records in messages, e.g. "progress".
class OutboxFolder {
public:
    /// `dataFolder`/unsent-`what`/ and a digest of `account` (IdentityService::signedInAccount).
    /// Throws orvalo::Exception when either is empty.
    static QString ofAccount(const QString& dataFolder, const std::string& account, const std::string& what);

    OutboxFolder(QString path, std::string what, qint64 maxFileBytes);

    /// Gives every file's name and text to `read`, which throws when it cannot
    /// read them; such a file is logged and left where it is for a look, and
    /// the others are read all the same.
    void readEach(const std::function<void(const QString& fileName, std::string_view text)>& read) const;
    /// Writes `record` under `key`, whole or not at all (then it throws orvalo::Exception).
    void write(const std::string& key, const Json& record) const;
    /// Removes the file of `key`; a file that cannot be removed is logged.
    void remove(const std::string& key) const;

    static QString fileNameOf(const std::string& key);
    const QString& path() const { return _path; }

private:
    QString _path;
    std::string _what;
    qint64 _maxFileBytes;
};

} // namespace orvalo
