#include "relay/web/TlsIdentity.h"
#include "TestCertificate.h"
#include "tests/TestProgram.h"

#include <QTest>

#include <memory>
#include <openssl/err.h>
#include <openssl/ssl.h>

using namespace wingbell;

namespace {

/// True when a client that offers TLS 1.2 with `cipher` alone comes to an agreement with `server`.
bool agrees(SSL_CTX* server, const char* cipher)
{
    const std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> client(
        SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    SSL_CTX_set_max_proto_version(client.get(), TLS1_2_VERSION);
    if (SSL_CTX_set_cipher_list(client.get(), cipher) != 1) {
        return false;
    }
    const std::unique_ptr<SSL, void (*)(SSL*)> asking(SSL_new(client.get()), SSL_free);
    const std::unique_ptr<SSL, void (*)(SSL*)> answering(SSL_new(server), SSL_free);
    BIO* there = nullptr;
    BIO* here = nullptr;
    BIO_new_bio_pair(&there, 0, &here, 0);
    SSL_set_bio(asking.get(), there, there);
    SSL_set_bio(answering.get(), here, here);
    SSL_set_connect_state(asking.get());
    SSL_set_accept_state(answering.get());
    constexpr int enoughRounds = 10;
    for (int round = 0; round < enoughRounds; ++round) {
        SSL_do_handshake(asking.get());
        SSL_do_handshake(answering.get());
    }
    ERR_clear_error();
    return SSL_is_init_finished(asking.get()) == 1 && SSL_is_init_finished(answering.get()) == 1;
}

} // namespace

class TlsIdentityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCertificateWithItsKeyIsAnIdentity();
    void theOrderDoesNotMatterAndAChainMayFollow();
    void whatIsNoIdentityIsSaid_data();
    void whatIsNoIdentityIsSaid();
    void onlyAuthenticatedEncryptionIsAgreedOn_data();
    void onlyAuthenticatedEncryptionIsAgreedOn();
};

void TlsIdentityTest::aCertificateWithItsKeyIsAnIdentity()
{
    const auto reading = TlsIdentity::fromPem(TestCertificate::make("desk").pem());
    QVERIFY(reading.identity != nullptr);
    QVERIFY(reading.identity->context() != nullptr);
    QCOMPARE(reading.error, QString());
}

void TlsIdentityTest::theOrderDoesNotMatterAndAChainMayFollow()
{
    const auto own = TestCertificate::make("desk");
    const auto other = TestCertificate::make("issuer");
    const QByteArray pem = own.key + own.certificate + other.certificate;
    QVERIFY(TlsIdentity::fromPem(pem).identity != nullptr);
}

void TlsIdentityTest::whatIsNoIdentityIsSaid_data()
{
    QTest::addColumn<QByteArray>("pem");
    QTest::addColumn<QString>("error");
    const auto own = TestCertificate::make("desk");
    const auto other = TestCertificate::make("other");
    const QString noCertificate = QStringLiteral("there is no usable certificate in it");
    const QString noKey =
        QStringLiteral("there is no usable private key for the certificate in it");
    QTest::newRow("nothing") << QByteArray() << noCertificate;
    QTest::newRow("no PEM") << QByteArray("Hamlet") << noCertificate;
    QTest::newRow("key alone") << own.key << noCertificate;
    QTest::newRow("cut off") << own.pem().left(200) << noCertificate;
    QTest::newRow("certificate alone") << own.certificate << noKey;
    QTest::newRow("another's key") << (own.certificate + other.key) << noKey;
    // Made with a passphrase; a server that asked for it would stand still.
    QTest::newRow("locked key") << (own.certificate +
                                    QByteArray(
                                        "-----BEGIN EC PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
                                        "DEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n"
                                        "AAAAAAAAAAAAAAAAAAAAAA==\n-----END EC PRIVATE KEY-----\n"))
                                << noKey;
}

void TlsIdentityTest::whatIsNoIdentityIsSaid()
{
    QFETCH(QByteArray, pem);
    const auto reading = TlsIdentity::fromPem(pem);
    QVERIFY(reading.identity == nullptr);
    QTEST(reading.error, "error");
}

void TlsIdentityTest::onlyAuthenticatedEncryptionIsAgreedOn_data()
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

void TlsIdentityTest::onlyAuthenticatedEncryptionIsAgreedOn()
{
    QFETCH(const bool, agreed);
    const auto reading = TlsIdentity::fromPem(TestCertificate::make("desk").pem());
    QVERIFY(reading.identity != nullptr);
    QCOMPARE(agrees(reading.identity->context(), QTest::currentDataTag()), agreed);
}

WINGBELL_GUILESS_TEST(TlsIdentityTest)
#include "TlsIdentityTest.moc"
