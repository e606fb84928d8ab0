/*
 * Sends one upload with Qt's network access and turns its outcome into a Reply, throwing only when
 * no HTTP status came back. The network manager is watched through a QPointer, so a manager that
 * has been destroyed is reported instead of used. An error status such as 403 still comes back as
 * a Reply for the caller to judge.
 */
#include "HttpFileUploader.h"

#include "Support/Exception.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>

#include <memory>

namespace orvalo {

QCoro::Task<FileUploader::Reply> HttpFileUploader::put(QUrl url, QByteArray bytes, QByteArray contentType) {
    // The QPointer becomes null once the manager is destroyed.
    if (!_network)
        throw Exception("The network service has been shut down");
    QNetworkRequest request(url);
    // The transfer timeout is in milliseconds; per the header, it limits waiting for progress, not
    // the whole upload.
    request.setTransferTimeout(static_cast<int>(_timeout.count()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // The reply is freed with deleteLater rather than delete, so Qt frees it from the event loop
    // after its signals are done, on every path out of this coroutine, thrown ones included.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(_network->put(request, bytes),
                                                                   [](QNetworkReply* done) { done->deleteLater(); });
    co_await reply.get();
    Reply answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    // No HTTP status reads as 0, meaning no reply came at all (a timeout or a refused connection).
    // The query part of the address is left out of the message.
    if (answer.statusCode == 0)
        throw Exception("PUT " + url.toString(QUrl::RemoveQuery).toStdString() + " failed: " +
                        reply->errorString().toStdString());
    co_return answer;
}

} // namespace orvalo
