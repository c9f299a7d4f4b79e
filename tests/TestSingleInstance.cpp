// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/process/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace vortak;

class TestSingleInstance final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void onePerConfigFile();
    void lockOfADeadProgramWithThisProcessId();
    void samePathHowEverSpelt();

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_dir;
};

void TestSingleInstance::initTestCase()
{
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

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
