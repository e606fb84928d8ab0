/*
 * Tests trustBundledCertificateAuthority, which reads the PEM file under assets/ca of a given root
 * folder and adds it to Qt's default SSL configuration. When that file is missing or holds no
 * certificate, it throws an Exception naming the path.
 */
#include "Shell/CertificateTrust.h"
#include "Support/Exception.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// A system certificate file that the first test copies into place; the test needs it to be present
// on the machine.
const QString kCertificate = QStringLiteral("/usr/share/ca-certificates/mozilla/Amazon_Root_CA_1.crt");

// Returns the Exception's message, or "trusted" when nothing was thrown.
std::string failureOf(const QString& root) {
    try {
        trustBundledCertificateAuthority(root);
    } catch (const Exception& failure) {
        return failure.message();
    }
    return "trusted";
}

} // namespace

TEST(CertificateTrust, TheBundledAuthorityJoinsTheDefaultTrustStore) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("assets/ca"));
    ASSERT_TRUE(QFile::copy(kCertificate, root.filePath("assets/ca/AmazonRootCA1.pem")));
    // The default configuration is process-wide, so the check is for exactly one more authority,
    // appended at the end.
    const auto before = QSslConfiguration::defaultConfiguration().caCertificates().size();
    EXPECT_EQ(failureOf(root.path()), "trusted");
    const auto trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    EXPECT_EQ(trusted.size(), before + 1);
    EXPECT_TRUE(trusted.last().subjectInfo(QSslCertificate::CommonName).contains("Amazon Root CA 1"));
}

TEST(CertificateTrust, AMissingOrBrokenAuthorityIsAClearFailure) {
    QTemporaryDir root;
    const std::string path = root.filePath("assets/ca/AmazonRootCA1.pem").toStdString();
    // With no file, the message starts with the path followed by the reason.
    EXPECT_EQ(failureOf(root.path()).rfind("Cannot use the certificate authority " + path + ": ", 0), 0u);

    ASSERT_TRUE(QDir(root.path()).mkpath("assets/ca"));
    QFile broken(root.filePath("assets/ca/AmazonRootCA1.pem"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // PEM markers around a body that is not base64 must give the message "no PEM certificate in
    // it".
    broken.write("-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n");
    broken.close();
    EXPECT_EQ(failureOf(root.path()), "Cannot use the certificate authority " + path + ": no PEM certificate in it");
}
