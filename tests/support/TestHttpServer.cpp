/*
 * Serves test HTTP traffic on loopback. The constructor listens on a port the system picks and
 * hands each new connection to _serve, which collects bytes until parseRequest finds a whole
 * request. Each request is then recorded in `requests`, passed to the handler, and answered
 * according to the Reply: normally, cut short, stalled, or not at all.
 */
#include "TestHttpServer.h"

#include <QTcpSocket>

namespace orvalo::test {
namespace {

// Parses a complete request from `buffer`, or returns false when more bytes are needed.
bool parseRequest(const QByteArray& buffer, TestHttpServer::Request& request) {
    // Nothing is parsed until the blank line that ends the headers has arrived.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Lines are split on '\n' alone. trimmed() removes the '\r' left at the end of each line.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    request.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon, or with the colon first, are skipped. Names are lower-cased, so
        // lookups must use lower-case keys.
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower().toStdString()] =
                lines[i].mid(colon + 1).trimmed().toStdString();
    }
    const auto length = request.headers.find("content-length");
    // With no Content-Length the body is empty. Example: headers that end at offset 40 with
    // "Content-Length: 5" need 40 + 4 + 5 = 49 bytes before the request counts as complete.
    const qsizetype bodyLength = length == request.headers.end() ? 0 : std::stoll(length->second);
    if (buffer.size() < headerEnd + 4 + bodyLength)
        return false;
    request.body = buffer.mid(headerEnd + 4, bodyLength);
    return true;
}

} // namespace

TestHttpServer::TestHttpServer() {
    // Port 0 lets the system choose a free port. url() reads it back.
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, because one signal can stand for several.
        while (QTcpSocket* socket = _server.nextPendingConnection())
            _serve(socket);
    });
}

QUrl TestHttpServer::url(const QString& path) const {
    // The path is appended as given, so it has to begin with "/" to form a valid URL.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path));
}

void TestHttpServer::replyWith(Reply reply) {
    _handler = [reply](const Request&) { return reply; };
}

void TestHttpServer::_serve(QTcpSocket* socket) {
    // The buffer is shared with the readyRead lambda so it lasts as long as the connection. Each
    // socket gets its own buffer.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        Request request;
        if (!parseRequest(*buffer, request))
            return;
        // Any bytes after the parsed request are dropped together with the buffer, so each read
        // keeps at most one request.
        buffer->clear();
        // The request is recorded before the handler runs, so requests that get no answer still
        // show up.
        requests.push_back(request);
        // Without a handler every request gets an empty 200.
        const Reply reply = _handler ? _handler(request) : Reply{};
        if (!reply.answer)
            return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Test\r\n";
        response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers)
            response += name + ": " + value + "\r\n";
        // Closed once written: a cut body ends short of its Content-Length.
        socket->write(response + "\r\n" + (reply.cutAfterBytes >= 0 ? reply.body.left(reply.cutAfterBytes) : reply.body));
        // With stallAfterCut the socket stays open, even when cutAfterBytes is negative.
        if (!reply.stallAfterCut)
            socket->disconnectFromHost();
    });
}

} // namespace orvalo::test
