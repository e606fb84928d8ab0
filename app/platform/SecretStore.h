#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace orvalo {

/// Where secrets such as the refresh token are kept between runs.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<std::string>> read(std::string key) = 0;
    virtual QCoro::Task<> write(std::string key, std::string secret) = 0;
    virtual QCoro::Task<> remove(std::string key) = 0;
    /// True once secrets can only be kept until the program ends (no keychain).
    virtual bool keepsForThisRunOnly() const { return false; }
};

} // namespace orvalo
