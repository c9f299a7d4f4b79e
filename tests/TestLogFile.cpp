// SPDX-License-Identifier: GPL-3.0-or-later
#include "SteppingClock.h"
#include "session/Game.h"
#include "shell/process/LogFile.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace vortak;

class TestLogFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesBeginWithTheirDate();
    void rotatesKeepingFiveOldFiles();
#ifndef _WIN32
    void newFilesAreTheOwnersAlone();
#endif
    void fileThatCannotBeOpenedSaysWhy_data();
    void fileThatCannotBeOpenedSaysWhy();

private:
    static QStringList lines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// The panel shows the line as it is; the file spans days and puts the date before it.
void TestLogFile::linesBeginWithTheirDate()
{
    QTemporaryDir dir;
    test::SteppingClock clock(QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59)));
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    Game game(config);
    QSignalSpy panel(&game, &GameSession::lineLogged);
    game.Log(QStringLiteral("Собрано сиг: 5"));
    clock.advance(1);
    game.Log(QStringLiteral("Новый день"));

    QCOMPARE(panel.count(), 2);
    QCOMPARE(panel.at(0).at(0).toString(), QStringLiteral("[23:59:59] Собрано сиг: 5"));
    QCOMPARE(lines(LogFile::pathBeside(config)),
        QStringList({QStringLiteral("2026-03-09 [23:59:59] Собрано сиг: 5"),
            QStringLiteral("2026-03-10 [0:00:00] Новый день")}));
}

// Lines numbered 0.. through a small rotation size: the newest lines are in vortak.log, then .1 to
// .5 in order, no line in between is lost, and nothing older than .5 is kept.
void TestLogFile::rotatesKeepingFiveOldFiles()
{
    QTemporaryDir dir;
    test::SteppingClock clock(QDateTime(QDate(2026, 3, 9), QTime(12, 0, 0)));
    const QString path = dir.filePath(QStringLiteral("vortak.log"));
    LogFile log;
    QVERIFY(log.open(path));
    log.setRotationSize(200);
    const int total = 200;
    for (int i = 0; i < total; ++i)
        log.append(QStringLiteral("строка %1").arg(i, 3, 10, QLatin1Char('0')));
    log.close();

    QStringList kept;
    for (int n = LogFile::KeptFiles; n >= 0; --n) {
        const QString name = n == 0 ? path : path + QLatin1Char('.') + QString::number(n);
        QVERIFY2(QFile::exists(name), qPrintable(name));
        // A file is rotated once it has reached the size: it holds at most one line more.
        QVERIFY(QFileInfo(name).size() < 200 + 40);
        kept += lines(name);
    }
    QVERIFY(!QFile::exists(path + QStringLiteral(".6")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 6);
    QVERIFY(kept.size() < total);
    for (int i = 0; i < kept.size(); ++i) {
        const qsizetype number = total - kept.size() + i;
        QCOMPARE(kept.at(i), QStringLiteral("2026-03-09 строка %1").arg(number, 3, 10, QLatin1Char('0')));
    }
}

#ifndef _WIN32
namespace
{
int modeOf(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}
} // namespace

// The log tells what the player does and when: a new file, and the one a rotation begins, is readable
// by its owner only, as config.ini is. A file that is there keeps the permissions it has.
void TestLogFile::newFilesAreTheOwnersAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vortak.log"));
    LogFile log;
    QVERIFY(log.open(path));
    QCOMPARE(modeOf(path), 0600);
    log.setRotationSize(10);
    log.append(QStringLiteral("первая строка"));
    log.append(QStringLiteral("вторая строка"));
    QCOMPARE(modeOf(path + QStringLiteral(".1")), 0600);
    QCOMPARE(modeOf(path), 0600);
    log.close();

    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    log.setRotationSize(LogFile::RotationSize);
    QVERIFY(log.open(path));
    log.append(QStringLiteral("третья строка"));
    QCOMPARE(modeOf(path), 0644);
}
#endif

void TestLogFile::fileThatCannotBeOpenedSaysWhy_data()
{
    QTest::addColumn<QString>("blocker"); // what stands in the way
    QTest::addColumn<QString>("reason");  // empty: nothing does, the log is written
    QTest::newRow("a folder in its place") << "folder"
                                           << "на его месте папка";
    QTest::newRow("a file in its folder's place") << "file"
                                                  << "не удалось создать папку";
    QTest::newRow("no right to write") << "read-only"
                                       << "нет прав на запись";
    QTest::newRow("its folder not made yet") << "missing folder"
                                             << "";
}

// A log that cannot be written is no longer skipped silently: the session has a one-line text that
// names the file and the reason, for the start to show. A missing folder is made, as a save would.
void TestLogFile::fileThatCannotBeOpenedSaysWhy()
{
    QFETCH(QString, blocker);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString config = dir.filePath(QStringLiteral("config.ini"));
    if (blocker == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("vortak.log"))));
    } else if (blocker == QLatin1String("file")) {
        QFile file(dir.filePath(QStringLiteral("sub")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        config = dir.filePath(QStringLiteral("sub/config.ini"));
    } else if (blocker == QLatin1String("read-only")) {
#ifndef _WIN32
        if (::geteuid() == 0)
            QSKIP("root writes into every file");
#endif
        QFile file(dir.filePath(QStringLiteral("vortak.log")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
        file.close();
        // Wine run by root writes a read-only file all the same, as root does on Linux.
        if (QFile(file.fileName()).open(QIODevice::Append))
            QSKIP("this user writes into read-only files");
    } else {
        config = dir.filePath(QStringLiteral("new/folder/config.ini"));
    }
    Game game(config);
    game.Log(QStringLiteral("строка"));
    const QString failure = game.logFileFailure();
    const QString log = LogFile::pathBeside(config);
    if (reason.isEmpty()) {
        QCOMPARE(failure, QString());
        QCOMPARE(lines(log).size(), 1);
        return;
    }
    QVERIFY2(failure.contains(QDir::toNativeSeparators(log)), qPrintable(failure));
    QVERIFY2(failure.contains(reason), qPrintable(failure));
    QVERIFY(!failure.contains(u'\n'));
    QVERIFY(!game.logFile().isOpen());
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "TestLogFile.moc"
