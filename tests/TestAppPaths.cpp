// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

class TestAppPaths final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void configOptionWins();
    void besideTheExecutable_data();
    void besideTheExecutable();
#ifdef _WIN32
    void unwritableFolderOfTheProgram();
#endif
    void logBesideTheConfigInUse();
    void perUserFolderOtherwise();
    void dataFolderIsCreated();
};

void TestAppPaths::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    AppPaths::setApplicationNames();
}

void TestAppPaths::configOptionWins()
{
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    QCOMPARE(
        AppPaths::chooseConfigPath(QStringLiteral("mine.ini"), dir.path()), dir.filePath(QStringLiteral("mine.ini")));
    QTemporaryDir elsewhere;
    const QString absolute = elsewhere.filePath(QStringLiteral("y.ini"));
    QCOMPARE(AppPaths::chooseConfigPath(absolute, dir.path()), absolute);
}

void TestAppPaths::besideTheExecutable_data()
{
    QTest::addColumn<bool>("present"); // a config.ini stands in the executable's writable folder
    QTest::addColumn<bool>("beside");  // that one is used, else the per-user one
    QTest::newRow("one already there (portable use)") << true << true;
    // The portable zip keeps its files with it; a Linux build folder is deleted one day, and the
    // accounts with it.
#ifdef _WIN32
    QTest::newRow("none yet, Windows") << false << true;
#else
    QTest::newRow("none yet, Linux") << false << false;
#endif
}

void TestAppPaths::besideTheExecutable()
{
    QFETCH(bool, present);
    QFETCH(bool, beside);
    QTemporaryDir dir;
    const QString besidePath = dir.filePath(QStringLiteral("config.ini"));
    if (present) {
        QFile file(besidePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString expected =
        beside ? besidePath : QDir(AppPaths::userConfigDir()).filePath(QStringLiteral("config.ini"));
    QCOMPARE(AppPaths::chooseConfigPath({}, dir.path()), expected);
    // What finds the folder writable leaves nothing behind in it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        present ? QStringList{QStringLiteral("config.ini")} : QStringList());
}

#ifdef _WIN32
// A folder where no file can be made although Qt calls it writable, as one under C:\Program Files
// is for a player (Qt reads only its read-only attribute): the settings go to the per-user folder,
// or every save would fail. Under Wine, sysfs is such a folder even for root; on Windows, the
// system's folder for anyone but an administrator.
void TestAppPaths::unwritableFolderOfTheProgram()
{
    QString unwritable;
    for (const QString& candidate : {QStringLiteral("Z:/sys/kernel"), QStringLiteral("C:/Windows")}) {
        QFile file(QDir(candidate).filePath(QStringLiteral("vortak-test-probe.tmp")));
        if (QFileInfo(candidate).isWritable() && !file.open(QIODevice::WriteOnly)) {
            unwritable = candidate;
            break;
        }
        file.remove();
    }
    if (unwritable.isEmpty())
        QSKIP("no folder here that looks writable and is not");
    QCOMPARE(AppPaths::chooseConfigPath({}, unwritable),
        QDir(AppPaths::userConfigDir()).filePath(QStringLiteral("config.ini")));
}
#endif

void TestAppPaths::logBesideTheConfigInUse()
{
    QTemporaryDir dir;
    AppPaths::setConfigPath(dir.filePath(QStringLiteral("sub/other.ini")));
    QCOMPARE(AppPaths::configPath(), dir.filePath(QStringLiteral("sub/other.ini")));
    QCOMPARE(AppPaths::logFilePath(), dir.filePath(QStringLiteral("sub/vortak.log")));
}

void TestAppPaths::perUserFolderOtherwise()
{
    // No file can be made in a folder that does not exist, so the choice falls to the per-user
    // folder.
    const QString chosen = AppPaths::chooseConfigPath({}, QStringLiteral("/nonexistent/folder/of/vortak"));
    QCOMPARE(chosen, QDir(AppPaths::userConfigDir()).filePath(QStringLiteral("config.ini")));
    QVERIFY(chosen.contains(QStringLiteral("Vortak")));
    QVERIFY2(QFileInfo(QFileInfo(chosen).path()).isDir(), "the per-user folder is made so the first save works");
}

void TestAppPaths::dataFolderIsCreated()
{
    const QString data = AppPaths::userDataDir();
    QVERIFY(data.contains(QStringLiteral("Vortak")));
    QVERIFY(QFileInfo(data).isDir());
    const QString demo = AppPaths::demoConfigPath();
    QVERIFY(demo.startsWith(data));
    // The folder must exist already, although no demo file was written.
    QVERIFY(QFileInfo(QFileInfo(demo).path()).isDir());
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "TestAppPaths.moc"
