#pragma once

#include "FileUploader.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <chrono>

namespace orvalo {

/// FileUploader over Qt's network access; an upload waits at most `timeout` for progress.
class HttpFileUploader : public FileUploader {
public:
    explicit HttpFileUploader(QNetworkAccessManager& network, std::chrono::milliseconds timeout = std::chrono::seconds(60))
        : _network(&network), _timeout(timeout) {}

    QCoro::Task<Reply> put(QUrl url, QByteArray bytes, QByteArray contentType) override;

private:
    QPointer<QNetworkAccessManager> _network;
    std::chrono::milliseconds _timeout;
};

} // namespace orvalo
