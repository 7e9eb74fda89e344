#include "relay/web/TlsIdentity.h"
#include "TestCertificate.h"

#include <QTest>

using namespace wingbell;

class TlsIdentityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCertificateWithItsKeyIsAnIdentity();
    void theOrderDoesNotMatterAndAChainMayFollow();
    void whatIsNoIdentityIsSaid_data();
    void whatIsNoIdentityIsSaid();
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

QTEST_GUILESS_MAIN(TlsIdentityTest)
#include "TlsIdentityTest.moc"
