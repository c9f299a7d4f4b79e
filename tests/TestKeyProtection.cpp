// SPDX-License-Identifier: GPL-3.0-or-later
// The sealed form, with no D-Bus session at all.
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/KeyringStore.h"
#include "shell/secrets/SealedStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <latch>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vortak;

namespace
{

// Checks how an account's key is protected for storage when no keyring can be reached, so that
// values are sealed with a key file instead. Every test starts with a path where no key file
// exists yet, and the first seal creates it. Failure is reported as an empty string by protectAuth
// and unprotectAuth, which is why most tests compare with QString(). The key file path and what is
// remembered about the keyring outlive a single test, so tests set or reset them first.
const QString Account = QStringLiteral("Вася");
// The secret being protected, not the key in the key file that seals it.
const QString Key = QStringLiteral("0123456789abcdef0123456789abcdef");

// Global because Qt takes a plain function as its message handler, which cannot carry any state of
// its own.
QStringList g_messages;

// Keeps every message whatever its level and passes none on, so nothing is printed while it is
// installed.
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
    void keyFileThatIsNoFileSealsNothing_data();
    void keyFileThatIsNoFileSealsNothing();
    void firstSealsAtOnceShareOneKey();
    void keyNeverReachesTheLog();

private:
    // Replacing it in init() deletes the folder of the test before, along with its key file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The "data" folder does not exist at first, so sealing has to create the folder as well as
    // the file.
    QString keyFile() const { return m_dir->filePath(QStringLiteral("data/auth.key")); }
};

void TestKeyProtection::initTestCase()
{
    // No session bus: the keyring must fail at once and the sealed form take over.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // Sends Qt's standard locations to test folders, away from the real data of whoever runs the
    // tests.
    QStandardPaths::setTestModeEnabled(true);
}

void TestKeyProtection::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Must follow the new folder: the old path lies in a folder that has just been deleted.
    SealedStore::setKeyFileForTesting(keyFile());
}

void TestKeyProtection::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("hex key") << Key;
    QTest::newRow("one character") << "Ж";
    QTest::newRow("cyrillic and blanks") << "ключ с пробелами ";
    // Long enough to show a stored form that is wrapped into lines or cut off.
    QTest::newRow("long") << QString(4000, QLatin1Char('k'));
}

void TestKeyProtection::roundTrip()
{
    QFETCH(QString, key);
    const QString stored = protectAuth(Account, key);
    QVERIFY(isProtectedAuth(stored));
    // The prefix names the form used, so this also proves that the sealed form and not the keyring
    // took the value. On failure only the first 20 characters are printed; the prefix is 16 of
    // them.
    QVERIFY2(stored.startsWith(QLatin1String("$vortak1$sealed$")), qPrintable(stored.left(20)));
    QVERIFY(!stored.contains(key));
    // The stored form must fit on one line and carry no "=", so base64 padding may not appear in
    // it.
    QVERIFY(!stored.contains(u'\n') && !stored.contains(u'\r') && !stored.contains(u'='));
    QCOMPARE(unprotectAuth(stored), key);
    // A fresh nonce each time: equal keys do not give equal stored forms.
    QVERIFY(protectAuth(Account, key) != stored);
}

void TestKeyProtection::noKeyringIsRememberedAndKeyFileIsPrivate()
{
    // Forgets what earlier tests learned, so that the first save below really tries the keyring.
    KeyringStore::resetForTesting();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(isProtectedAuth(protectAuth(Account, Key)));
    // One failed attempt is remembered, and the second save goes straight to the sealed form.
    QVERIFY(!KeyringStore::mayAnswer());
    QVERIFY(isProtectedAuth(protectAuth(Account, Key)));
    QVERIFY2(timer.elapsed() < 8000, "two saves without a keyring ended within 8 s");

    QFile file(keyFile());
    QCOMPARE(file.size(), 32);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Only the owner may have rights on the file. The mask leaves the owner's bits out, so their
    // exact value is not fixed here.
    QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
}

void TestKeyProtection::clearValueOfOlderVersionIsUsedUnchanged()
{
    // A value without the prefix counts as clear text and is handed back as it is; no key file is
    // needed for that.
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

// Each change spoils the value in another way, yet all must end in an empty string, never in a
// wrong key or the stored text itself.
void TestKeyProtection::unprotectableValueReadsEmpty()
{
    QFETCH(QString, change);
    QString stored = protectAuth(Account, Key);
    QVERIFY(isProtectedAuth(stored));
    if (change == QLatin1String("flip")) {
        // Not the very last character, since in base64 that one can hold unused bits, and changing
        // them might decode to the same bytes.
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
    // Every changed value still counts as protected, even the one of unknown kind. The empty
    // result below is thus a failure to open it, not a clear value passed through.
    QVERIFY(isProtectedAuth(stored));
    QCOMPARE(unprotectAuth(stored), QString());
}

void TestKeyProtection::keyFromAnotherUserReadsEmpty()
{
    const QString stored = protectAuth(Account, Key);
    SealedStore::setKeyFileForTesting(m_dir->filePath(QStringLiteral("other/auth.key")));
    // Sealing here creates the second key file, so the next line fails on a different key and not
    // on a missing one.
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
    // A key file of the wrong length makes sealing fail. Writing a new key over it would make
    // everything sealed with the old one unreadable for good.
    QCOMPARE(protectAuth(Account, Key), QString());
    // Still the 5 bytes of "short".
    QCOMPARE(QFile(keyFile()).size(), 5);
    QCOMPARE(unprotectAuth(stored), QString());
}

void TestKeyProtection::keyFileThatIsNoFileSealsNothing_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("named pipe") << true;
    QTest::newRow("folder") << false;
}

// What stands in the key file's place is no key: nothing opens or seals, at once, and it stays.
void TestKeyProtection::keyFileThatIsNoFileSealsNothing()
{
    QFETCH(bool, pipe);
    const QString stored = protectAuth(Account, Key);
    // The real key file has to go first, as neither a pipe nor a folder can be made under a name
    // that is taken.
    QVERIFY(QFile::remove(keyFile()));
    const QByteArray path = QFile::encodeName(keyFile());
    if (pipe)
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(keyFile()));

    // On threads of their own, because opening a named pipe for reading blocks until a writer
    // comes, and that would hang the test.
    auto opened = std::async(std::launch::async, [&stored] { return unprotectAuth(stored); });
    auto sealed = std::async(std::launch::async, [] { return protectAuth(Account, Key); });
    // Only noted here and checked after the loop: a future from std::async waits in its
    // destructor, so returning now with a hung reader would never end.
    const bool answered = opened.wait_for(std::chrono::seconds(5)) == std::future_status::ready
        && sealed.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Lets hung readers go on (a writer that comes and goes ends each wait), so the test can end.
    while (opened.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready
        || sealed.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        // With O_NONBLOCK this open fails at once when no reader waits on the pipe, and it fails
        // on a folder too, so the loop itself cannot hang.
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    QCOMPARE(opened.get(), QString());
    QCOMPARE(sealed.get(), QString());
    QVERIFY2(answered, "the key file's reader waited on what stands in its place");
    struct stat info = {};
    // lstat looks at the entry itself without opening it, so it neither waits on the pipe nor
    // follows a link.
    QCOMPARE(::lstat(path.constData(), &info), 0);
    QVERIFY(pipe ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode));
}

void TestKeyProtection::firstSealsAtOnceShareOneKey()
{
    // Two accounts' services started together both find no key file: each seal must succeed, with
    // the one key that ends up in the file, also for the one that saw the file appear mid-look.
    constexpr int Rounds = 40;
    constexpr int Sealers = 12;
    for (int round = 0; round < Rounds; ++round) {
        // A new path each round, so that every round starts without a key file.
        SealedStore::setKeyFileForTesting(m_dir->filePath(QStringLiteral("round%1/auth.key").arg(round)));
        // Holds the threads back until all twelve are running, so that the delays below count from
        // a common start.
        std::latch start(Sealers);
        // Sized beforehand, so each thread writes only its own element and needs no lock.
        std::vector<std::optional<QByteArray>> sealed(Sealers);
        std::vector<std::thread> threads;
        threads.reserve(Sealers);
        for (int i = 0; i < Sealers; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                // Spread over the time a key takes to be made, so that some look while it appears.
                std::this_thread::sleep_for(std::chrono::microseconds(50 * i));
                sealed[size_t(i)] = SealedStore::seal(Key);
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < Sealers; ++i) {
            QVERIFY2(sealed[size_t(i)], qPrintable(QStringLiteral("round %1, sealer %2").arg(round).arg(i)));
            // Opens with the key that is in the file now. A sealer that had used a key of its own,
            // later overwritten, would fail here.
            QCOMPARE(SealedStore::open(*sealed[size_t(i)]), std::optional<QString>(Key));
        }
    }
}

void TestKeyProtection::keyNeverReachesTheLog()
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    // Makes the keyring be tried again, so that messages from that attempt are collected as well.
    KeyringStore::resetForTesting();
    const QString stored = protectAuth(Account, Key);
    QCOMPARE(unprotectAuth(stored), Key);
    // Without its key file the value cannot be opened, so the failing path gets its chance to log
    // something too.
    QVERIFY(QFile::remove(keyFile()));
    QCOMPARE(unprotectAuth(stored), QString());
    qInstallMessageHandler(previous);
    for (const QString& message : std::as_const(g_messages))
        QVERIFY2(!message.contains(Key), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestKeyProtection)
#include "TestKeyProtection.moc"
