// SPDX-License-Identifier: GPL-3.0-or-later
// The sealed form, with no D-Bus session at all.
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

namespace
{

const QString Account = QStringLiteral("Вася");
const QString Key = QStringLiteral("0123456789abcdef0123456789abcdef");

QStringList g_messages;

void collectMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages.append(message);
}

} // namespace

class TestKeyProtection final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void roundTrip_data();
    void roundTrip();
    void noKeyringIsRememberedAndKeyFileIsPrivate();
    void clearValueOfOlderVersionIsUsedUnchanged();
    void unprotectableValueReadsEmpty_data();
    void unprotectableValueReadsEmpty();
    void keyFromAnotherUserReadsEmpty();
    void damagedKeyFileIsNeverReplaced();
    void keyNeverReachesTheLog();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString keyFile() const { return m_dir->filePath(QStringLiteral("data/auth.key")); }
};

void TestKeyProtection::initTestCase()
{
    // No session bus: the keyring must fail at once and the sealed form take over.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QStandardPaths::setTestModeEnabled(true);
}

void TestKeyProtection::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SealedStore::setKeyFileForTesting(keyFile());
}

void TestKeyProtection::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("hex key") << Key;
    QTest::newRow("one character") << "Ж";
    QTest::newRow("cyrillic and blanks") << "ключ с пробелами ";
    QTest::newRow("long") << QString(4000, QLatin1Char('k'));
}

void TestKeyProtection::roundTrip()
{
    QFETCH(QString, key);
    const QString stored = protectAuth(Account, key);
    QVERIFY(isProtectedAuth(stored));
    QVERIFY2(stored.startsWith(QLatin1String("$vortak1$sealed$")), qPrintable(stored.left(20)));
    QVERIFY(!stored.contains(key));
    QVERIFY(!stored.contains(u'\n') && !stored.contains(u'\r') && !stored.contains(u'='));
    QCOMPARE(unprotectAuth(stored), key);
    // A fresh nonce each time: equal keys do not give equal stored forms.
    QVERIFY(protectAuth(Account, key) != stored);
}

void TestKeyProtection::noKeyringIsRememberedAndKeyFileIsPrivate()
{
    KeyringStore::resetForTesting();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(isProtectedAuth(protectAuth(Account, Key)));
    QVERIFY(!KeyringStore::mayAnswer());
    QVERIFY(isProtectedAuth(protectAuth(Account, Key)));
    QVERIFY2(timer.elapsed() < 8000, "two saves without a keyring ended within 8 s");

    QFile file(keyFile());
    QCOMPARE(file.size(), 32);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
}

void TestKeyProtection::clearValueOfOlderVersionIsUsedUnchanged()
{
    QVERIFY(!isProtectedAuth(Key));
    QCOMPARE(unprotectAuth(Key), Key);
    QCOMPARE(unprotectAuth(QString()), QString());
    QVERIFY2(!QFile::exists(keyFile()), "reading never makes a key file");
}

void TestKeyProtection::unprotectableValueReadsEmpty_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("flipped character") << "flip";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("not base64") << "garbage";
    QTest::newRow("unknown kind") << "kind";
    QTest::newRow("key file deleted") << "delete";
    QTest::newRow("keyring entry without keyring") << "keyring";
}

void TestKeyProtection::unprotectableValueReadsEmpty()
{
    QFETCH(QString, change);
    QString stored = protectAuth(Account, Key);
    QVERIFY(isProtectedAuth(stored));
    if (change == QLatin1String("flip")) {
        const qsizetype at = stored.size() - 5;
        stored[at] = stored.at(at) == u'A' ? u'B' : u'A';
    } else if (change == QLatin1String("cut"))
        stored.chop(stored.size() / 3);
    else if (change == QLatin1String("garbage"))
        stored = QStringLiteral("$vortak1$sealed$!!not*base64!!");
    else if (change == QLatin1String("kind"))
        stored.replace(QLatin1String("$sealed$"), QLatin1String("$future$"));
    else if (change == QLatin1String("delete"))
        QVERIFY(QFile::remove(keyFile()));
    else if (change == QLatin1String("keyring"))
        stored = QStringLiteral("$vortak1$keyring$") + QString::fromLatin1(QByteArray("auth вася").toBase64());
    QVERIFY(isProtectedAuth(stored));
    QCOMPARE(unprotectAuth(stored), QString());
}

void TestKeyProtection::keyFromAnotherUserReadsEmpty()
{
    const QString stored = protectAuth(Account, Key);
    SealedStore::setKeyFileForTesting(m_dir->filePath(QStringLiteral("other/auth.key")));
    QVERIFY(isProtectedAuth(protectAuth(Account, QStringLiteral("other user's key"))));
    QCOMPARE(unprotectAuth(stored), QString());
}

void TestKeyProtection::damagedKeyFileIsNeverReplaced()
{
    const QString stored = protectAuth(Account, Key);
    QFile file(keyFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("short");
    file.close();
    QCOMPARE(protectAuth(Account, Key), QString());
    QCOMPARE(QFile(keyFile()).size(), 5);
    QCOMPARE(unprotectAuth(stored), QString());
}

void TestKeyProtection::keyNeverReachesTheLog()
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    KeyringStore::resetForTesting();
    const QString stored = protectAuth(Account, Key);
    QCOMPARE(unprotectAuth(stored), Key);
    QVERIFY(QFile::remove(keyFile()));
    QCOMPARE(unprotectAuth(stored), QString());
    qInstallMessageHandler(previous);
    for (const QString& message : std::as_const(g_messages))
        QVERIFY2(!message.contains(Key), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestKeyProtection)
#include "TestKeyProtection.moc"
