// SPDX-License-Identifier: GPL-3.0-or-later
// A session bus that accepts the connection and never answers (as a keyring dialog nobody sees
// does): saving must fall back to the sealed form within the time bound, and only wait once.
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"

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
    QCOMPARE(unprotectAuth(QStringLiteral("Вася"), first), QStringLiteral("key one"));
    QCOMPARE(unprotectAuth(QStringLiteral("Петя"), second), QStringLiteral("key two"));
}

void TestKeyringSilent::cleanupTestCase()
{
    if (m_bus >= 0)
        ::close(m_bus);
}

QTEST_GUILESS_MAIN(TestKeyringSilent)
#include "TestKeyringSilent.moc"
