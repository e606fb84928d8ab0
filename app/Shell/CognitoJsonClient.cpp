/*
 * Sends one JSON request to an identity-service endpoint and turns the reply into a decoded object
 * or an exception. call posts the body with the operation named in a header, waits for the reply,
 * then sorts the outcome in order: no HTTP status means a timeout or a connection failure, an
 * unreadable body means an unknown error, and a status outside 2xx becomes IdentityException. The
 * anonymous-namespace helpers only pull text apart for these messages.
 */
#include "CognitoJsonClient.h"

#include "IdentityException.h"
#include "LessonModel/JsonText.h"
#include "crudl/RestErrors.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>

#include <memory>

namespace orvalo {
namespace {

// Keeps what follows the first dot, e.g. "X.SignUp" gives "SignUp"; with no dot, find gives npos,
// npos + 1 wraps to 0, and the whole target is kept.
std::string operationOf(const std::string& target) { return target.substr(target.find('.') + 1); }

// "com.amazonaws...#NotAuthorizedException" and "NotAuthorizedException" alike.
std::string errorType(const Json& body) {
    const std::string type = body.value("__type", std::string("UnknownError"));
    // For example, "a#NotAuthorizedException" gives "NotAuthorizedException", and a body without
    // __type gives "UnknownError".
    return type.substr(type.find('#') == std::string::npos ? 0 : type.find('#') + 1);
}

std::string errorMessage(const Json& body) {
    // Either spelling of the key is accepted; a value that is not a string is skipped rather than
    // converted, and the generic text is used.
    if (body.contains("message") && body["message"].is_string())
        return body["message"];
    if (body.contains("Message") && body["Message"].is_string())
        return body["Message"];
    return "The identity service refused the request.";
}

} // namespace

CognitoJsonClient::CognitoJsonClient(QNetworkAccessManager& network, std::chrono::milliseconds timeout)
    : _network(&network), _timeout(timeout) {}

QCoro::Task<Json> CognitoJsonClient::call(QUrl endpoint, std::string target, Json body) {
    QNetworkRequest request(endpoint);
    // The transfer is aborted once no data moves for the whole interval, and the abort then shows
    // up below as status 0.
    request.setTransferTimeout(static_cast<int>(_timeout.count()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-amz-json-1.1");
    request.setRawHeader("X-Amz-Target", QByteArray::fromStdString(target));
    if (!_network)
        throw RestOperationException("The network service has been shut down");
    // The deleter hands the reply to the event loop with deleteLater instead of deleting it at
    // once, so it is released on every exit, the throws below included.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        _network->post(request, QByteArray::fromStdString(body.dump())),
        [](QNetworkReply* finished) { finished->deleteLater(); });
    co_await reply.get();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    const std::string operation = operationOf(target);
    // Status 0 means no HTTP answer arrived; a cancelled or timed-out transfer counts as a silent
    // service, anything else as no connection.
    if (status == 0) {
        if (reply->error() == QNetworkReply::OperationCanceledError ||
            reply->error() == QNetworkReply::TimeoutError)
            throw RestOperationException("The sign-in service did not answer (" + operation + ")");
        throw RestNoConnectionException("No connection to the sign-in service (" + operation +
                                        "): " + reply->errorString().toStdString());
    }
    Json decoded;
    try {
        // The body is parsed before the status is checked, so an error reply must also be a JSON
        // object to give IdentityException; otherwise it becomes RestUnknownException naming the
        // status.
        decoded = parseJsonObjectText(answer.toStdString());
    } catch (const Exception& failure) {
        throw RestUnknownException("Unreadable answer of the sign-in service to " + operation +
                                   " (status " + std::to_string(status) + "): " + failure.message());
    }
    if (status < 200 || status > 299)
        throw IdentityException(errorType(decoded), errorMessage(decoded));
    co_return decoded;
}

} // namespace orvalo
