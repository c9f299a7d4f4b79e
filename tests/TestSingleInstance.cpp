// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace vortak;

class TestSingleInstance final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void onePerConfigFile();
    void lockOfADeadProgramWithThisProcessId();
    void samePathHowEverSpelt();
    void anotherPathToTheSameFile_data();
    void anotherPathToTheSameFile();
    void savedFileStaysHeldByItsPath();
    void replacedFileIsNoLongerHeld();

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_dir;
};

void TestSingleInstance::initTestCase()
{
    // Set before any test creates an instance, which keeps the runtime directory of the user's
    // real session out of the test.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The first start holds the file; a second for it is refused and raises the first; another file
// runs beside them; once the first ends the file is free again.
void TestSingleInstance::onePerConfigFile()
{
    const QString config = m_dir.filePath(QStringLiteral("config.ini"));
    auto first = std::make_unique<SingleInstance>(config);
    QVERIFY(first->claim());
    QSignalSpy raised(first.get(), &SingleInstance::raiseRequested);

    // The second start is another program: its claim must not wait on this thread's event loop
    // (Windows' pipes take the message only once the first reads it).
    std::atomic<bool> secondClaimed = true;
    std::thread secondStart([&] { secondClaimed = SingleInstance(config).claim(); });
    QTRY_COMPARE(raised.count(), 1);
    secondStart.join();
    QVERIFY(!secondClaimed);

    SingleInstance other(m_dir.filePath(QStringLiteral("other/config.ini")));
    QVERIFY(other.claim());
    QCOMPARE(raised.count(), 1);

    first.reset();
    SingleInstance third(config);
    QVERIFY(third.claim());
}

// A program that died left its lock, and this start has the same process id (Wine gives the same
// ids at every start of its session): the start takes the file, rather than take itself for the
// holder and refuse.
void TestSingleInstance::lockOfADeadProgramWithThisProcessId()
{
    QByteArray contents;
    {
        QLockFile ours(m_dir.filePath(QStringLiteral("sample.lock")));
        QVERIFY(ours.tryLock(0));
        QFile file(m_dir.filePath(QStringLiteral("sample.lock")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    const QString config = m_dir.filePath(QStringLiteral("died/config.ini"));
    QFile left(SingleInstance::lockFileFor(config));
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write(contents);
    left.close();
    QLockFile probe(left.fileName());
    probe.setStaleLockTime(0);
    QVERIFY2(!probe.tryLock(0), "Qt takes the lock for held");

    SingleInstance start(config);
    QVERIFY(start.claim());
    SingleInstance later(config);
    QVERIFY2(!later.claim(), "the start that took the file holds it");
}

void TestSingleInstance::samePathHowEverSpelt()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("real")));
    const QString key = SingleInstance::keyFor(m_dir.filePath(QStringLiteral("real/config.ini")));
    QCOMPARE(SingleInstance::keyFor(m_dir.filePath(QStringLiteral("real/./config.ini"))), key);
#ifndef _WIN32
    // On Windows QFile::link makes a shortcut, which names no folder.
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("real")), m_dir.filePath(QStringLiteral("link"))));
    QCOMPARE(SingleInstance::keyFor(m_dir.filePath(QStringLiteral("link/config.ini"))), key);
    QCOMPARE(SingleInstance::keyFor(m_dir.filePath(QStringLiteral("link/../real/config.ini"))), key);
#endif
    QVERIFY(SingleInstance::keyFor(m_dir.filePath(QStringLiteral("real/other.ini"))) != key);
    // Not yet existing folders still give one key per path.
    QCOMPARE(SingleInstance::keyFor(m_dir.filePath(QStringLiteral("new/./config.ini"))),
        SingleInstance::keyFor(m_dir.filePath(QStringLiteral("new/config.ini"))));
}

namespace
{
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

/// A start on another thread, as another program's. Its claim may wait for the first program to read
/// the call (Windows' pipes), which this thread's event loop answers.
bool claimedElsewhere(const QString& config)
{
    std::atomic<bool> done = false;
    bool claimed = true;
    std::thread start([&] {
        claimed = SingleInstance(config).claim();
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    start.join();
    return claimed;
}
} // namespace

void TestSingleInstance::anotherPathToTheSameFile_data()
{
    QTest::addColumn<QString>("how");
#ifndef _WIN32
    QTest::newRow("hard link") << QStringLiteral("hard link");
    QTest::newRow("symbolic link to the file") << QStringLiteral("symbolic link");
#else
    QTest::newRow("hard link") << QStringLiteral("hard link");
    QTest::newRow("other letter case") << QStringLiteral("letter case");
#endif
}

// A second name of the running program's file is the same program: refused, and the first asked
// for its window; once the first ends, a start by that name runs.
void TestSingleInstance::anotherPathToTheSameFile()
{
    QFETCH(QString, how);
    const QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(writeFile(config, "[Вася]\n"));
    QString other = dir.filePath(QStringLiteral("copy/config.ini"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("copy")));
    if (how == u"letter case") {
        other = dir.filePath(QStringLiteral("CONFIG.INI"));
    } else if (how == u"symbolic link") {
        QVERIFY(QFile::link(config, other));
    } else {
#ifdef _WIN32
        QVERIFY(CreateHardLinkW(QDir::toNativeSeparators(other).toStdWString().c_str(),
            QDir::toNativeSeparators(config).toStdWString().c_str(), nullptr));
#else
        QCOMPARE(::link(QFile::encodeName(config).constData(), QFile::encodeName(other).constData()), 0);
#endif
    }
    QVERIFY(SingleInstance::keyFor(other) != SingleInstance::keyFor(config) || how == u"letter case");

    auto first = std::make_unique<SingleInstance>(config);
    QVERIFY(first->claim());
    QSignalSpy raised(first.get(), &SingleInstance::raiseRequested);
    QVERIFY(!claimedElsewhere(other));
    QTRY_COMPARE(raised.count(), 1);
    // Nor does the order matter: the other name's start came first, the file's path second.
    first.reset();
    auto byOther = std::make_unique<SingleInstance>(other);
    QVERIFY(byOther->claim());
    QSignalSpy raisedByOther(byOther.get(), &SingleInstance::raiseRequested);
    QVERIFY(!claimedElsewhere(config));
    QTRY_COMPARE(raisedByOther.count(), 1);
    // The refused start let go of its own name too.
    byOther.reset();
    SingleInstance later(other);
    QVERIFY(later.claim());
}

// Every save replaces config.ini with a new file: a start by the same path is still refused.
void TestSingleInstance::savedFileStaysHeldByItsPath()
{
    const QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(writeFile(config, "[Вася]\n"));
    SingleInstance first(config);
    QVERIFY(first.claim());
    const QString saved = dir.filePath(QStringLiteral("config.ini.new"));
    QVERIFY(writeFile(saved, "[Вася]\nsaved=1\n"));
    QVERIFY(QFile::remove(config));
    QVERIFY(QFile::rename(saved, config));
    QVERIFY(!claimedElsewhere(config));
}

// After a save the running program's file is a new one. The old file, kept here by a second name
// (or its freed number given to the next new file on the disk), is no longer that program's: a
// start on it runs.
void TestSingleInstance::replacedFileIsNoLongerHeld()
{
    const QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    const QString old = dir.filePath(QStringLiteral("old.ini"));
    QVERIFY(writeFile(config, "[Вася]\n"));
#ifdef _WIN32
    QVERIFY(CreateHardLinkW(QDir::toNativeSeparators(old).toStdWString().c_str(),
        QDir::toNativeSeparators(config).toStdWString().c_str(), nullptr));
#else
    QCOMPARE(::link(QFile::encodeName(config).constData(), QFile::encodeName(old).constData()), 0);
#endif
    SingleInstance first(config);
    QVERIFY(first.claim());
    QVERIFY(!claimedElsewhere(old)); // the same file yet
    const QString saved = dir.filePath(QStringLiteral("config.ini.new"));
    QVERIFY(writeFile(saved, "[Вася]\nsaved=1\n"));
    QVERIFY(QFile::remove(config));
    QVERIFY(QFile::rename(saved, config));
    SingleInstance byOld(old);
    QVERIFY(byOld.claim());
    QVERIFY(!claimedElsewhere(config));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
