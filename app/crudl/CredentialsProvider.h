#pragma once

#include "Signing/SignatureV4.h"

#include <QCoro/QCoroTask>

namespace orvalo {

/// Temporary credentials of the signed-in identity, fresh enough to sign a request now.
class CredentialsProvider {
public:
    virtual ~CredentialsProvider() = default;
    /// Throws orvalo::Exception when no identity is signed in or credentials cannot be had.
    virtual QCoro::Task<SignatureV4Credentials> credentials() = 0;
};

} // namespace orvalo
