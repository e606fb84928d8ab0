/*
 * Extends the process-wide TLS trust with PEM certificates, either from given bytes or from the
 * certificate file bundled under the assets folder. The bundled variant reads the file, then
 * trusts its contents, and reports any failure together with the file's path.
 */
#include "CertificateTrust.h"

#include "Support/Exception.h"
#include "Support/Log.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace orvalo {

void trustCertificateAuthority(const QByteArray& pem) {
    // Every certificate in the data is parsed and added, so a bundle holding several certificates
    // adds all of them.
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty())
        throw Exception("no PEM certificate in it");
    // The default configuration is copied, extended and stored back, so the trusted set grows with
    // the given certificates.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void trustBundledCertificateAuthority(const QString& assetsRoot) {
    const QString path = QDir(assetsRoot).filePath(QString::fromLatin1(kCertificateAuthorityAsset));
    QFile file(path);
    try {
        // A failed open is turned into an orvalo::Exception, so that it reaches the same handler
        // as the parse failure and gets the path prefixed.
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(file.errorString().toStdString());
        trustCertificateAuthority(file.readAll());
    } catch (const Exception& failure) {
        throw Exception("Cannot use the certificate authority " + path.toStdString() + ": " + failure.message());
    }
    // Logged only after the certificates were added, so the log never claims trust that failed.
    log("Trusting the certificate authority " + path.toStdString());
}

} // namespace orvalo
