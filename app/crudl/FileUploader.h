#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

namespace orvalo {

/// Puts bytes at an address the backend handed out: a plain HTTP PUT, unsigned
/// (the address itself grants the upload).
class FileUploader {
public:
    struct Reply {
        int statusCode = 0;
        QByteArray body;
    };

    virtual ~FileUploader() = default;
    /// The reply whatever its status; throws when no reply came.
    virtual QCoro::Task<Reply> put(QUrl url, QByteArray bytes, QByteArray contentType) = 0;
};

} // namespace orvalo
