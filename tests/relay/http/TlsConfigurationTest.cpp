#include "Browser.h"
#include "WebUnderTest.h"
#include "relay/access/CertificateAuthority.h"
#include "relay/http/HttpsServer.h"
#include "tests/TestProgram.h"

#include <QTest>

using namespace wingbell;

namespace {

/// A certificate and its private key, as PEM text; a new one each time.
struct Pem
{
    Pem()
    {
        const auto now = std::chrono::system_clock::now();
        const auto made = CertificateAuthority::make({}, now).value().issue({}, now);
        const qsizetype end = made.value().pem().indexOf("-----BEGIN CERTIFICATE");
        key = made->pem().first(end);
        certificate = made->pem().sliced(end);
    }

    QByteArray key;
    QByteArray certificate;
};

} // namespace

class TlsConfigurationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theOrderDoesNotMatterAndAChainMayFollow();
    void whatIsNotCertificateAndKeyIsRefused_data();
    void whatIsNotCertificateAndKeyIsRefused();
    void onlyAuthenticatedEncryptionIsAgreedOn_data();
    void onlyAuthenticatedEncryptionIsAgreedOn();
    void renegotiationIsRefused();
    void noClientCertificateIsAskedFor();
};

void TlsConfigurationTest::theOrderDoesNotMatterAndAChainMayFollow()
{
    const Pem own;
    const Pem other;
    QVERIFY(tlsConfiguration(own.certificate + own.key).has_value());
    const auto tls = tlsConfiguration(own.key + own.certificate + other.certificate);
    QCOMPARE(tls.value().localCertificateChain().size(), qsizetype(2));
}

void TlsConfigurationTest::whatIsNotCertificateAndKeyIsRefused_data()
{
    QTest::addColumn<QByteArray>("pem");
    const Pem own;
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("not PEM") << QByteArray("Hamlet");
    QTest::newRow("key alone") << own.key;
    QTest::newRow("cut off") << own.certificate.left(200);
    QTest::newRow("certificate alone") << own.certificate;
    // Made with a passphrase; a server that asked for it would stand still.
    QTest::newRow("locked key")
        << (own.certificate +
            QByteArray("-----BEGIN EC PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
                       "DEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n"
                       "AAAAAAAAAAAAAAAAAAAAAA==\n-----END EC PRIVATE KEY-----\n"));
}

void TlsConfigurationTest::whatIsNotCertificateAndKeyIsRefused()
{
    QFETCH(QByteArray, pem);
    QVERIFY(!tlsConfiguration(pem).has_value());
}

void TlsConfigurationTest::onlyAuthenticatedEncryptionIsAgreedOn_data()
{
    QTest::addColumn<bool>("agreed");
    const auto row = [](const char* cipher, bool agreed) {
        QTest::newRow(cipher) << agreed;
    };
    row("ECDHE-ECDSA-AES128-GCM-SHA256", true);
    row("ECDHE-ECDSA-AES256-GCM-SHA384", true);
    row("ECDHE-ECDSA-CHACHA20-POLY1305", true);
    row("ECDHE-ECDSA-AES128-SHA", false);
    row("ECDHE-ECDSA-AES256-SHA", false);
    row("ECDHE-ECDSA-AES128-SHA256", false);
    row("ECDHE-ECDSA-AES256-SHA384", false);
    row("ECDHE-ECDSA-CAMELLIA128-SHA256", false);
}

void TlsConfigurationTest::onlyAuthenticatedEncryptionIsAgreedOn()
{
    QFETCH(const bool, agreed);
    WebUnderTest web;
    Browser browser(web.port);
    browser.secure(TLS1_2_VERSION);
    QVERIFY(browser.offerCipher(QTest::currentDataTag()));
    QTRY_VERIFY(browser.isSecure() || browser.hasEnded());
    QCOMPARE(browser.isSecure(), agreed);
}

void TlsConfigurationTest::renegotiationIsRefused()
{
    WebUnderTest web;
    Browser browser(web.port);
    browser.secure(TLS1_2_VERSION);
    QTRY_VERIFY(browser.isSecure());
    QVERIFY(browser.renegotiate());
    QTRY_VERIFY(browser.hasEnded());
}

void TlsConfigurationTest::noClientCertificateIsAskedFor()
{
    WebUnderTest web;
    Browser browser(web.port);
    browser.secure();
    QTRY_VERIFY(browser.isSecure());
    QVERIFY(!browser.isAskedForCertificate());
}

WINGBELL_GUILESS_TEST(TlsConfigurationTest)
#include "TlsConfigurationTest.moc"
