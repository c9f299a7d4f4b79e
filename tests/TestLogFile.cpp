// SPDX-License-Identifier: GPL-3.0-or-later
#include "SteppingClock.h"
#include "session/GameSession.h"
#include "shell/process/LogFile.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

class TestLogFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesBeginWithTheirDate();
    void rotatesKeepingFiveOldFiles();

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
    GameSession game(config);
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
        const int number = total - kept.size() + i;
        QCOMPARE(kept.at(i), QStringLiteral("2026-03-09 строка %1").arg(number, 3, 10, QLatin1Char('0')));
    }
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "TestLogFile.moc"
