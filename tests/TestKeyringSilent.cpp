// SPDX-License-Identifier: GPL-3.0-or-later
// A session bus that accepts the connection and never answers (as a keyring dialog nobody sees
// does): saving must fall back to the sealed form within the time bound, and only wait once.
#include "session/Accounts.h"
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"
#include "shell/settings/ConfigFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vortak;

class TestKeyringSilent final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void silentKeyringFallsBackToSealedFormOnce();
    void keyInTheSilentKeyringIsUnknownNotEmpty();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    int m_bus = -1; // listens; connections wait in its backlog, never accepted, never answered
};

void TestKeyringSilent::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SealedStore::setKeyFileForTesting(m_dir.filePath(QStringLiteral("auth.key")));
    const QString socket = m_dir.filePath(QStringLiteral("bus"));
    const QByteArray name = QFile::encodeName(socket);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(static_cast<size_t>(name.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    m_bus = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(m_bus >= 0);
    QCOMPARE(::bind(m_bus, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    QCOMPARE(::listen(m_bus, 16), 0);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(socket));
}

void TestKeyringSilent::silentKeyringFallsBackToSealedFormOnce()
{
    KeyringStore::setTimeoutForTesting(2000);
    QElapsedTimer timer;
    timer.start();
    const QString first = protectAuth(QStringLiteral("Вася"), QStringLiteral("key one"));
    const qint64 firstTook = timer.elapsed();
    QVERIFY2(first.startsWith(QLatin1String("$vortak1$sealed$")), qPrintable(first));
    QVERIFY2(firstTook < 8000, "the save ended within 8 s");
    QVERIFY(!KeyringStore::mayAnswer());

    timer.restart();
    const QString second = protectAuth(QStringLiteral("Петя"), QStringLiteral("key two"));
    QVERIFY(second.startsWith(QLatin1String("$vortak1$sealed$")));
    QVERIFY2(timer.elapsed() < 1500, "the second save did not wait for the keyring again");
    QCOMPARE(unprotectAuth(first), QStringLiteral("key one"));
    QCOMPARE(unprotectAuth(second), QStringLiteral("key two"));
}

void TestKeyringSilent::keyInTheSilentKeyringIsUnknownNotEmpty()
{
    // An account saved while the keyring answered, read after it fell silent: the key is not
    // there to be had, which is not the same as no key, and a save that leaves it keeps it.
    const QString config = m_dir.filePath(QStringLiteral("config.ini"));
    const QString reference = QStringLiteral("$vortak1$keyring$")
        + QString::fromLatin1(keyringEntry(config, QStringLiteral("Вася"))
                                  .toUtf8()
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QVERIFY(ConfigFile(config).write(QStringLiteral("Вася"), QStringLiteral("auth"), reference));
    Accounts accounts(config);
    const Accounts::Entry entry = accounts.load(QStringLiteral("Вася"));
    QVERIFY(entry.keyUnreadable);
    QCOMPARE(entry.key, QString());
    QCOMPARE(accounts.save(QStringLiteral("Вася"), QStringLiteral("42"), std::nullopt), Accounts::SaveResult::Saved);
    QCOMPARE(ConfigFile(config).read(QStringLiteral("Вася"), QStringLiteral("auth")), reference);
    QCOMPARE(ConfigFile(config).read(QStringLiteral("Вася"), QStringLiteral("id")), QStringLiteral("42"));
}

void TestKeyringSilent::cleanupTestCase()
{
    if (m_bus >= 0)
        ::close(m_bus);
}

QTEST_GUILESS_MAIN(TestKeyringSilent)
#include "TestKeyringSilent.moc"
