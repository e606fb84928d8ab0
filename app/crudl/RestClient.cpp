/*
 * Builds, signs and sends one backend request per send call and turns the reply into a
 * RestResponse or a Rest*Exception. The path and query are first fixed on the URL. The same
 * encoded path, query, host and optional body are then signed with Signature V4 using credentials
 * fetched from the provider, and the signed headers except host are copied onto the Qt request.
 * Once the reply finishes, a status outside 200–299 takes precedence over Qt's error code;
 * otherwise that code is sorted into connection, timeout, TLS or unknown failures.
 */
#include "RestClient.h"

#include "RestErrors.h"

#include <QCoro/QCoroNetworkReply>
#include <QDateTime>
#include <QNetworkReply>

#include <memory>

namespace orvalo {
namespace {

// Compact UTC signing timestamp: year down to seconds with no separators apart from the literal T
// and Z.
std::string amzDateNow() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ")).toStdString();
}

// The port joins the host only when it is explicit and not the scheme's default, e.g. https with
// port 443 gives the bare host and https with port 8443 gives host:8443.
std::string hostHeader(const QUrl& url) {
    const bool defaultPort = url.port() == -1 || (url.scheme() == "https" && url.port() == 443) ||
                             (url.scheme() == "http" && url.port() == 80);
    return (url.host(QUrl::FullyEncoded) + (defaultPort ? QString() : ":" + QString::number(url.port())))
        .toStdString();
}

// RFC 3986 encoding of every name and value, so the query travels exactly as it is signed.
std::string strictlyEncoded(const QUrlQuery& query) {
    // Pairs stay in the QUrlQuery's order and are joined with '&'; an empty query gives an empty
    // string.
    std::string encoded;
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        encoded += (encoded.empty() ? "" : "&") + SignatureV4::uriEncode(name.toStdString(), false) + "=" +
                   SignatureV4::uriEncode(value.toStdString(), false);
    }
    return encoded;
}

// Errors meaning the backend or proxy could not be reached at all; send turns these into
// RestNoConnectionException.
bool isConnectionFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

} // namespace

// The lookup needs the lower-case name because send stores every header name lowered; a missing
// header gives nullopt.
std::optional<std::string> RestResponse::header(const std::string& lowerCaseName) const {
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::nullopt : std::optional(found->second);
}

// The signer is built for the region with the service name "execute-api". The network manager is
// held through a QPointer, so send can tell when it has been destroyed.
RestClient::RestClient(QUrl baseUrl, std::string region, std::shared_ptr<CredentialsProvider> credentials,
                       QNetworkAccessManager& network, std::chrono::milliseconds timeout)
    : _baseUrl(std::move(baseUrl)), _signer(std::move(region), "execute-api"),
      _credentialsProvider(std::move(credentials)), _network(&network), _timeout(timeout) {}

// Any std::exception from the provider becomes a RestOperationException, so callers only see Rest*
// kinds. It is static and takes the provider by value, so it needs nothing from the client.
QCoro::Task<SignatureV4Credentials> RestClient::_credentials(std::shared_ptr<CredentialsProvider> provider) {
    try {
        co_return co_await provider->credentials();
    } catch (const std::exception& failure) {
        throw RestOperationException("Cannot sign the request: " + describeFailure(failure));
    }
}

QCoro::Task<RestResponse> RestClient::send(QByteArray method, QString path, QUrlQuery query,
                                           std::optional<RestBody> body) {
    QUrl url = _baseUrl;
    // The base path is prefixed, e.g. base /prod and path /progress/list give /prod/progress/list;
    // path needs its leading '/' or the two run together.
    url.setPath(_baseUrl.path() + path);
    // The pre-encoded string is set in StrictMode, so the URL's query is the one that gets signed.
    if (!query.isEmpty())
        url.setQuery(QString::fromStdString(strictlyEncoded(query)), QUrl::StrictMode);

    SignatureV4Request toSign;
    toSign.method = method.toStdString();
    // Path and query are read back from the URL in encoded form, the same text that goes on the
    // wire.
    toSign.path = url.path(QUrl::FullyEncoded).toStdString();
    toSign.query = url.query(QUrl::FullyEncoded).toStdString();
    toSign.headers = {{"host", hostHeader(url)}};
    // Content type and body are signed only when there is a body; a request without one signs host
    // alone.
    if (body) {
        toSign.headers.emplace_back("content-type", body->contentType.toStdString());
        toSign.body = body->bytes.toStdString();
    }
    // Copies: the client may be destroyed while this request waits.
    const SignatureV4 signer = _signer;
    const QPointer<QNetworkAccessManager> network = _network;
    const std::chrono::milliseconds timeout = _timeout;
    // After this suspension only the local copies are used; the provider goes in as a shared_ptr
    // copy, so it stays alive across the wait.
    const SignatureV4Credentials credentials = co_await _credentials(_credentialsProvider);
    // Whatever headers toSign holds after signing are what the loop below puts on the request.
    signer.sign(toSign, credentials, amzDateNow());

    QNetworkRequest request(url);
    // Qt aborts a transfer that makes no progress for this long, which shows up below as
    // OperationCanceledError or TimeoutError.
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    for (const auto& [name, value] : toSign.headers) {
        // Host is left to Qt, which derives it from the URL.
        if (name != "host")
            request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    // Checked only after the awaits, since the manager may have been destroyed during them.
    if (!network)
        throw RestOperationException("The network service has been shut down");
    // The deleter calls deleteLater rather than delete, and it runs on every exit below, including
    // each throw.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network->sendCustomRequest(request, method, body ? body->bytes : QByteArray()),
        [](QNetworkReply* finished) { finished->deleteLater(); });
    // Resumes when the reply finishes, whether it succeeded or failed.
    co_await reply.get();

    RestResponse response;
    // Stays 0 when no HTTP status arrived, e.g. when the connection failed.
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers[name.toLower().toStdString()] = value.toStdString();

    // A 404 therefore becomes a RestHttpStatusException carrying the body, even though Qt also
    // reports an error code for it.
    if (response.statusCode != 0 && (response.statusCode < 200 || response.statusCode > 299))
        throw RestHttpStatusException(response.statusCode, response.body.toStdString());
    const auto error = reply->error();
    if (error == QNetworkReply::NoError)
        co_return response;
    // The query is left out of the text that goes into the messages.
    const std::string where = method.toStdString() + " " + url.toString(QUrl::RemoveQuery).toStdString();
    if (isConnectionFailure(error))
        throw RestNoConnectionException("No connection to the backend (" + where + "): " +
                                        reply->errorString().toStdString());
    // The seconds come from the configured timeout, e.g. 30000 ms reads as "30 s".
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw RestOperationException("The backend did not answer within " +
                                     QString::number(timeout.count() / 1000.0).toStdString() + " s (" +
                                     where + ")");
    if (error == QNetworkReply::SslHandshakeFailedError)
        throw RestOperationException("Secure connection failed (" + where + "): " +
                                     reply->errorString().toStdString());
    throw RestUnknownException("Request failed (" + where + "): " + reply->errorString().toStdString());
}

} // namespace orvalo
