/*
 * Maps the repository operations onto REST calls on one path through a RestClient. Each call
 * copies the client and the version provider into the coroutine before its first suspension. It
 * reads the server's ov-version header once a response arrives. Any failure, including JSON
 * encoding or decoding, goes to rethrowRestCallFailure with the method and both versions.
 */
#pragma once

#include "CrudlRepository.h"
#include "LessonModel/JsonText.h"
#include "RestCallFailure.h"
#include "RestClient.h"
#include "Support/Log.h"
#include "platform/AppVersion.h"

namespace orvalo {

/// A backend resource ("lesson") as a repository: GET lists, POST creates, PUT
/// updates, DELETE ?id= deletes. Bodies are JSON sent as "text/plain; charset=utf-8".
/// Items provide fromJson/toJson, the list response fromJson. Keeps no state
/// between calls, so one instance serves overlapping calls; a call under way
/// holds what it needs, so the repository may go away meanwhile.
template <class Item, class ListResponse>
class CrudlRestRepository : public CrudlRepository<Item, ListResponse> {
public:
    // The resource name gets a leading slash, so "lesson" becomes "/lesson".
    CrudlRestRepository(std::shared_ptr<RestClient> client, std::string resourcePath,
                        std::shared_ptr<const AppVersion> appVersion)
        : _client(std::move(client)), _path(QString::fromStdString("/" + resourcePath)),
          _appVersion(std::move(appVersion)) {}

    QCoro::Task<std::shared_ptr<ListResponse>> getItems() override {
        // These locals keep the client and version provider alive across the await, even if the
        // repository is destroyed meanwhile.
        const auto client = _client;
        const auto appVersion = _appVersion;
        // Stays empty when send itself throws. It is set as soon as a response exists, so a body
        // that fails to parse is reported with the server's version.
        std::optional<std::string> serverVersion;
        try {
            const RestResponse response = co_await client->send("GET", _path);
            serverVersion = response.header("ov-version");
            co_return ListResponse::fromJson(parseJsonObjectText(response.body.toStdString()));
        } catch (...) {
            rethrowRestCallFailure("GET", std::current_exception(), serverVersion,
                                   appVersion->installedVersion());
        }
    }

    QCoro::Task<std::shared_ptr<Item>> createItem(std::shared_ptr<Item> item) override {
        // POST and PUT share one body and response path and differ only in the method.
        co_return co_await _sendItem("POST", std::move(item));
    }

    QCoro::Task<std::shared_ptr<Item>> updateItem(std::shared_ptr<Item> item) override {
        co_return co_await _sendItem("PUT", std::move(item));
    }

    QCoro::Task<> deleteItem(std::string id) override {
        const auto client = _client;
        const auto appVersion = _appVersion;
        std::optional<std::string> serverVersion;
        try {
            QUrlQuery query;
            // The id travels as a query item, for example ?id=abc, and no body is sent.
            query.addQueryItem("id", QString::fromStdString(id));
            const RestResponse response = co_await client->send("DELETE", _path, query);
            serverVersion = response.header("ov-version");
            log("DELETE call succeeded");
            // The response body is only logged; nothing is returned.
            log(QString::fromUtf8(response.body).toStdString());
        } catch (...) {
            rethrowRestCallFailure("DELETE", std::current_exception(), serverVersion,
                                   appVersion->installedVersion());
        }
    }

private:
    QCoro::Task<std::shared_ptr<Item>> _sendItem(QByteArray method, std::shared_ptr<Item> item) {
        const auto client = _client;
        const auto appVersion = _appVersion;
        std::optional<std::string> serverVersion;
        try {
            // Serialising inside the try block sends a toJson failure through the same failure
            // path.
            RestBody body{QByteArray::fromStdString(item->toJson().dump()),
                          "text/plain; charset=utf-8"};
            // The method is a parameter held in the coroutine frame; the query is left empty.
            const RestResponse response = co_await client->send(method, _path, {}, std::move(body));
            serverVersion = response.header("ov-version");
            co_return Item::fromJson(parseJsonObjectText(response.body.toStdString()));
        } catch (...) {
            rethrowRestCallFailure(method.toStdString(), std::current_exception(), serverVersion,
                                   appVersion->installedVersion());
        }
    }

    std::shared_ptr<RestClient> _client;
    QString _path;
    std::shared_ptr<const AppVersion> _appVersion;
};

} // namespace orvalo
