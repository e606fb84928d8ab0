#pragma once

#include "LessonModel/Json.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <chrono>

namespace orvalo {

/// Speaks the identity services' JSON protocol: POST of an
/// "application/x-amz-json-1.1" body with the operation in X-Amz-Target.
/// Error answers become IdentityException with the service's `__type`;
/// unreachable or silent services become Rest*Exception kinds.
class CognitoJsonClient {
public:
    CognitoJsonClient(QNetworkAccessManager& network, std::chrono::milliseconds timeout);

    QCoro::Task<Json> call(QUrl endpoint, std::string target, Json body);

private:
    QPointer<QNetworkAccessManager> _network;
    std::chrono::milliseconds _timeout;
};

} // namespace orvalo
