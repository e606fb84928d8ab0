#pragma once

#include <QByteArray>
#include <QString>

namespace orvalo {

/// The certificate authority the app's HTTPS connections trust besides the
/// system's, as an asset path.
constexpr const char* kCertificateAuthorityAsset = "assets/ca/AmazonRootCA1.pem";

/// Adds the PEM certificates in `pem` to the process-wide default TLS
/// configuration, so that every later connection trusts them too. Throws
/// orvalo::Exception when `pem` holds no certificate.
void trustCertificateAuthority(const QByteArray& pem);

/// Reads `kCertificateAuthorityAsset` under `assetsRoot` and trusts it. Throws
/// orvalo::Exception naming the file when it is missing, unreadable or not PEM.
void trustBundledCertificateAuthority(const QString& assetsRoot);

} // namespace orvalo
