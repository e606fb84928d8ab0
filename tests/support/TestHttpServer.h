#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvalo::test {

/// A small HTTP/1.1 server on 127.0.0.1 and a free port, for client tests: it
/// records every request and answers with what the handler returns.
class TestHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; ///< path and query as sent
        std::map<std::string, std::string> headers; ///< names in lower case
        QByteArray body;

        QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
        QByteArray query() const { return target.indexOf('?') < 0 ? QByteArray() : target.mid(target.indexOf('?') + 1); }
    };
    struct Reply {
        using Headers = std::vector<std::pair<QByteArray, QByteArray>>;
        Reply(int status = 200, QByteArray body = {}, Headers headers = {}, bool answer = true)
            : status(status), body(std::move(body)), headers(std::move(headers)), answer(answer) {}

        int status;
        QByteArray body;
        Headers headers;
        bool answer; ///< false: keep the connection open and never answer
        /// At or above zero: the connection breaks after this many bytes of the
        /// body, although Content-Length announces all of it.
        qsizetype cutAfterBytes = -1;
        /// With cutAfterBytes: the connection stays open after the cut, silent.
        bool stallAfterCut = false;

        /// A 200 announcing all of `body` but broken off after `bytes` of it.
        static Reply cutShort(QByteArray body, qsizetype bytes, bool stall = false) {
            Reply reply(200, std::move(body));
            reply.cutAfterBytes = bytes;
            reply.stallAfterCut = stall;
            return reply;
        }
    };
    using Handler = std::function<Reply(const Request&)>;

    TestHttpServer();

    QUrl url(const QString& path = {}) const;
    void setHandler(Handler handler) { _handler = std::move(handler); }
    /// Answers every request with the same reply.
    void replyWith(Reply reply);

    std::vector<Request> requests;

private:
    void _serve(QTcpSocket* socket);

    QTcpServer _server;
    Handler _handler;
};

} // namespace orvalo::test
