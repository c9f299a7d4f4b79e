// SPDX-License-Identifier: GPL-3.0-or-later
// The keyring form against a real Secret Service (gnome-keyring in the test session).
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

class TestKeyring final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keyLivesInTheKeyring();
    void accountNamesMatchWithoutCase();
    void forgottenEntryReadsEmptyButKeyringStaysInUse();

private:
    QTemporaryDir m_dir;
    QString keyFile() const { return m_dir.filePath(QStringLiteral("auth.key")); }
};

void TestKeyring::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SealedStore::setKeyFileForTesting(keyFile());
    // Generous: the first call may have to start the keyring daemon's collection.
    KeyringStore::setTimeoutForTesting(5000);
    const bool inSession = !qEnvironmentVariableIsEmpty("VORTAK_KEYRING_HOME");
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!inSession && (bus.isEmpty() || bus.startsWith("disabled:")))
        QSKIP("no session bus; scripts/run-tests.sh runs this test with a keyring");
    const QString probe = QStringLiteral("probe ") + QString::number(QCoreApplication::applicationPid());
    const bool answers = KeyringStore::store(probe, QStringLiteral("probe"));
    KeyringStore::remove(probe);
    if (!answers && inSession)
        QFAIL("the test session's keyring does not answer (see scripts/ctest-in-session.sh)");
    if (!answers)
        QSKIP("no keyring answers on this session bus");
    KeyringStore::setTimeoutForTesting(0);
}

void TestKeyring::keyLivesInTheKeyring()
{
    const QString key = QStringLiteral("ключ-0123456789abcdef");
    const QString stored = protectAuth(QStringLiteral("Вася"), key);
    QVERIFY2(stored.startsWith(QLatin1String("$vortak1$keyring$")), qPrintable(stored));
    QVERIFY(!stored.contains(key));
    QCOMPARE(unprotectAuth(QStringLiteral("Вася"), stored), key);
    QVERIFY2(!QFile::exists(keyFile()), "with a keyring no sealing key is made");

    // Saving the account again replaces its entry instead of adding one.
    const QString again = protectAuth(QStringLiteral("Вася"), QStringLiteral("new key"));
    QCOMPARE(again, stored);
    QCOMPARE(unprotectAuth(QStringLiteral("Вася"), stored), QStringLiteral("new key"));
    forgetProtectedAuth(stored);
}

void TestKeyring::accountNamesMatchWithoutCase()
{
    const QString stored = protectAuth(QStringLiteral("Пётр"), QStringLiteral("k1"));
    QCOMPARE(protectAuth(QStringLiteral("ПЁТР"), QStringLiteral("k2")), stored);
    QCOMPARE(unprotectAuth(QStringLiteral("пётр"), stored), QStringLiteral("k2"));
    forgetProtectedAuth(stored);
}

void TestKeyring::forgottenEntryReadsEmptyButKeyringStaysInUse()
{
    const QString stored = protectAuth(QStringLiteral("Мурка"), QStringLiteral("secret"));
    QVERIFY(stored.startsWith(QLatin1String("$vortak1$keyring$")));
    forgetProtectedAuth(stored);
    QCOMPARE(unprotectAuth(QStringLiteral("Мурка"), stored), QString());
    QVERIFY2(KeyringStore::mayAnswer(), "a missing entry is no sign of a missing keyring");
    QVERIFY(
        protectAuth(QStringLiteral("Мурка"), QStringLiteral("secret")).startsWith(QLatin1String("$vortak1$keyring$")));
    forgetProtectedAuth(stored);
}

QTEST_GUILESS_MAIN(TestKeyring)
#include "TestKeyring.moc"
