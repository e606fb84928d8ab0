#pragma once

#include "crudl/CredentialsProvider.h"

namespace orvalo::test {

/// Temporary credentials that never change, for signing requests to test servers.
class FixedCredentials : public CredentialsProvider {
public:
    QCoro::Task<SignatureV4Credentials> credentials() override {
        co_return SignatureV4Credentials{"ASIATESTKEY", "test-secret", "test-session-token"};
    }
};

} // namespace orvalo::test
