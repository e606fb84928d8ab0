/*
 * Keeps secrets in a public map behind the asynchronous SecretStore interface; each task finishes
 * without suspending, as nothing in it awaits.
 */
#pragma once

#include "platform/SecretStore.h"

#include <map>

namespace orvalo::test {

class MemorySecretStore : public SecretStore {
public:
    std::map<std::string, std::string> secrets;

    QCoro::Task<std::optional<std::string>> read(std::string key) override {
        const auto found = secrets.find(key);
        // A missing key gives an empty optional, not an empty string.
        co_return found == secrets.end() ? std::nullopt : std::optional(found->second);
    }
    QCoro::Task<> write(std::string key, std::string secret) override {
        secrets[key] = std::move(secret);
        co_return;
    }
    QCoro::Task<> remove(std::string key) override {
        secrets.erase(key);
        co_return;
    }
};

} // namespace orvalo::test
