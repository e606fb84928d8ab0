#pragma once

#include "SecretStore.h"

#include <map>

namespace orvalo {

/// Secrets in the operating system's keychain (QtKeychain). When no keychain is
/// available they are kept in memory for this run only, never in a file.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("orvalo"));

    QCoro::Task<std::optional<std::string>> read(std::string key) override;
    QCoro::Task<> write(std::string key, std::string secret) override;
    QCoro::Task<> remove(std::string key) override;
    bool keepsForThisRunOnly() const override { return _inMemoryOnly; }

private:
    void _fallBackToMemory(const QString& reason);

    QString _service;
    bool _inMemoryOnly = false;
    std::map<std::string, std::string> _memory;
};

} // namespace orvalo
