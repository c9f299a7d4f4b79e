// SPDX-License-Identifier: GPL-3.0-or-later
// The keyring form against a real Secret Service (gnome-keyring in the test session).
#include "session/Accounts.h"
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"
#include "shell/settings/ConfigFile.h"

#include <QDir>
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
    void entriesKeptApartPerConfigFile();
    void olderReferencesKeepWorking();
    void failedWriteLeavesTheKeyringAsItWas();
    void sealedOnlyNeverWritesTheKeyring();

private:
    QTemporaryDir m_dir;
    QString keyFile() const { return m_dir.filePath(QStringLiteral("auth.key")); }
    /// config.ini in a folder of its own under the test's folder.
    QString configIn(const QString& folder) const
    {
        QDir(m_dir.path()).mkpath(folder);
        return m_dir.filePath(folder + QStringLiteral("/config.ini"));
    }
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
    QCOMPARE(unprotectAuth(stored), key);
    QVERIFY2(!QFile::exists(keyFile()), "with a keyring no sealing key is made");

    // Saving the account again replaces its entry instead of adding one.
    const QString again = protectAuth(QStringLiteral("Вася"), QStringLiteral("new key"));
    QCOMPARE(again, stored);
    QCOMPARE(unprotectAuth(stored), QStringLiteral("new key"));
    forgetProtectedAuth(stored);
}

void TestKeyring::accountNamesMatchWithoutCase()
{
    const QString config = configIn(QStringLiteral("case"));
    const QString stored = protectAuth(keyringEntry(config, QStringLiteral("Пётр")), QStringLiteral("k1"));
    QCOMPARE(protectAuth(keyringEntry(config, QStringLiteral(" ПЁТР")), QStringLiteral("k2")), stored);
    QCOMPARE(unprotectAuth(stored), QStringLiteral("k2"));
    forgetProtectedAuth(stored);
}

void TestKeyring::forgottenEntryReadsEmptyButKeyringStaysInUse()
{
    const QString stored = protectAuth(QStringLiteral("Мурка"), QStringLiteral("secret"));
    QVERIFY(stored.startsWith(QLatin1String("$vortak1$keyring$")));
    forgetProtectedAuth(stored);
    QCOMPARE(unprotectAuth(stored), QString());
    QVERIFY2(KeyringStore::mayAnswer(), "a missing entry is no sign of a missing keyring");
    QVERIFY(
        protectAuth(QStringLiteral("Мурка"), QStringLiteral("secret")).startsWith(QLatin1String("$vortak1$keyring$")));
    forgetProtectedAuth(stored);
}

void TestKeyring::entriesKeptApartPerConfigFile()
{
    // Two config files with the same account name: each keeps its own key, and deleting the
    // account in one leaves the other's key alone.
    const QString first = configIn(QStringLiteral("first"));
    const QString second = configIn(QStringLiteral("second"));
    Accounts one(first);
    Accounts two(second);
    QCOMPARE(one.save(QStringLiteral("Вася"), QStringLiteral("1"), QStringLiteral("key of the first")),
        Accounts::SaveResult::Saved);
    QCOMPARE(two.save(QStringLiteral("ВАСЯ"), QStringLiteral("2"), QStringLiteral("key of the second")),
        Accounts::SaveResult::Saved);
    const QString stored = ConfigFile(first).read(QStringLiteral("Вася"), QStringLiteral("auth"));
    QVERIFY2(stored.startsWith(QLatin1String("$vortak1$keyring$")), qPrintable(stored));
    QCOMPARE(one.load(QStringLiteral("Вася")).key, QStringLiteral("key of the first"));
    QCOMPARE(two.load(QStringLiteral("ВАСЯ")).key, QStringLiteral("key of the second"));

    QVERIFY(two.remove(QStringLiteral("ВАСЯ")));
    QCOMPARE(one.load(QStringLiteral("Вася")).key, QStringLiteral("key of the first"));
    QCOMPARE(
        KeyringStore::read(keyringEntry(second, QStringLiteral("Вася"))).status, KeyringStore::Lookup::Status::Missing);

    // The same file reached through a link is the same file, with the same entry.
    const QString link = m_dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("first")), link));
    QCOMPARE(keyringEntry(link + QStringLiteral("/config.ini"), QStringLiteral("вася")),
        keyringEntry(first, QStringLiteral("Вася")));
    QVERIFY(keyringEntry(first, QStringLiteral("Вася")).contains(QFileInfo(first).canonicalFilePath()));

    // Deleting it in its own file removes its entry.
    const QString entry = keyringEntry(first, QStringLiteral("Вася"));
    QVERIFY(one.remove(QStringLiteral("Вася")));
    QCOMPARE(KeyringStore::read(entry).status, KeyringStore::Lookup::Status::Missing);
}

void TestKeyring::olderReferencesKeepWorking()
{
    // The older naming: "auth " and the folded name, shared by every file with that account.
    const QString older = QStringLiteral("auth мурзик");
    QVERIFY(KeyringStore::store(older, QStringLiteral("older key")));
    const QString reference = protectAuth(older, QStringLiteral("older key"));
    const QString config = configIn(QStringLiteral("older"));
    QVERIFY(ConfigFile(config).write(QStringLiteral("Мурзик"), QStringLiteral("auth"), reference));
    Accounts accounts(config);
    const Accounts::Entry entry = accounts.load(QStringLiteral("Мурзик"));
    QCOMPARE(entry.key, QStringLiteral("older key"));
    QVERIFY(!entry.keyUnreadable);

    // Another file may still refer to it: deleting here leaves the entry.
    QVERIFY(accounts.remove(QStringLiteral("Мурзик")));
    QCOMPARE(KeyringStore::load(older), std::optional<QString>(QStringLiteral("older key")));
    KeyringStore::remove(older);
}

void TestKeyring::failedWriteLeavesTheKeyringAsItWas()
{
    const QString config = configIn(QStringLiteral("failing"));
    Accounts accounts(config);
    QCOMPARE(accounts.save(QStringLiteral("Вася"), QStringLiteral("1"), QStringLiteral("old key")),
        Accounts::SaveResult::Saved);
    const QString vasya = keyringEntry(config, QStringLiteral("Вася"));
    const QString petya = keyringEntry(config, QStringLiteral("Петя"));

    // config.ini becomes a folder: it can be neither read nor replaced.
    QVERIFY(QFile::remove(config));
    QVERIFY(QDir().mkdir(config));
    QCOMPARE(accounts.save(QStringLiteral("Вася"), QStringLiteral("1"), QStringLiteral("new key")),
        Accounts::SaveResult::WriteFailed);
    QCOMPARE(KeyringStore::load(vasya), std::optional<QString>(QStringLiteral("old key")));
    // An account that had no entry has none afterwards either.
    QCOMPARE(accounts.save(QStringLiteral("Петя"), QStringLiteral("2"), QStringLiteral("his key")),
        Accounts::SaveResult::WriteFailed);
    QCOMPARE(KeyringStore::read(petya).status, KeyringStore::Lookup::Status::Missing);
    KeyringStore::remove(vasya);
}

void TestKeyring::sealedOnlyNeverWritesTheKeyring()
{
    // The demo's accounts: sealed even with a keyring that answers, and its deletes leave the
    // keyring alone even for a reference that names an entry of this file.
    const QString config = configIn(QStringLiteral("demo"));
    Accounts demo(config, KeyStorage::SealedOnly);
    QCOMPARE(demo.save(QStringLiteral("Демо"), QStringLiteral("100500"), QStringLiteral("demo key")),
        Accounts::SaveResult::Saved);
    const QString stored = ConfigFile(config).read(QStringLiteral("Демо"), QStringLiteral("auth"));
    QVERIFY2(stored.startsWith(QLatin1String("$vortak1$sealed$")), qPrintable(stored));
    QCOMPARE(demo.load(QStringLiteral("Демо")).key, QStringLiteral("demo key"));
    const QString entry = keyringEntry(config, QStringLiteral("Демо"));
    QCOMPARE(KeyringStore::read(entry).status, KeyringStore::Lookup::Status::Missing);

    QVERIFY(KeyringStore::store(entry, QStringLiteral("user's")));
    QVERIFY(ConfigFile(config).write(
        QStringLiteral("Демо"), QStringLiteral("auth"), protectAuth(entry, QStringLiteral("user's"))));
    QVERIFY(demo.remove(QStringLiteral("Демо")));
    QCOMPARE(KeyringStore::load(entry), std::optional<QString>(QStringLiteral("user's")));
    KeyringStore::remove(entry);
}

QTEST_GUILESS_MAIN(TestKeyring)
#include "TestKeyring.moc"
