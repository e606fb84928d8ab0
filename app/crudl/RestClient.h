#pragma once

#include "CredentialsProvider.h"
#include "Signing/SignatureV4.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <map>
#include <optional>

namespace orvalo {

struct RestBody {
    QByteArray bytes;
    QByteArray contentType;
};

struct RestResponse {
    int statusCode = 0;
    QByteArray body;
    /// Header names in lower case.
    std::map<std::string, std::string> headers;

    std::optional<std::string> header(const std::string& lowerCaseName) const;
};

/// The backend's REST API: paths relative to the base address (which ends in the
/// stage path), every request signed with Signature V4 for "execute-api".
/// Failures are the Rest*Exception kinds; a status outside 200–299 is one of them.
/// A request under way keeps what it needs, so the client may go away meanwhile.
class RestClient {
public:
    RestClient(QUrl baseUrl, std::string region, std::shared_ptr<CredentialsProvider> credentials,
               QNetworkAccessManager& network, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    QCoro::Task<RestResponse> send(QByteArray method, QString path, QUrlQuery query = {},
                                   std::optional<RestBody> body = std::nullopt);

private:
    static QCoro::Task<SignatureV4Credentials> _credentials(std::shared_ptr<CredentialsProvider> provider);

    QUrl _baseUrl;
    SignatureV4 _signer;
    std::shared_ptr<CredentialsProvider> _credentialsProvider;
    QPointer<QNetworkAccessManager> _network;
    std::chrono::milliseconds _timeout;
};

} // namespace orvalo
