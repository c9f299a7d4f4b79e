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
    void besideTheExecutableWhenWritable();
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

void TestAppPaths::besideTheExecutableWhenWritable()
{
    QTemporaryDir dir;
    QCOMPARE(AppPaths::chooseConfigPath({}, dir.path()), dir.filePath(QStringLiteral("config.ini")));
}

void TestAppPaths::logBesideTheConfigInUse()
{
    QTemporaryDir dir;
    AppPaths::setConfigPath(dir.filePath(QStringLiteral("sub/other.ini")));
    QCOMPARE(AppPaths::configPath(), dir.filePath(QStringLiteral("sub/other.ini")));
    QCOMPARE(AppPaths::logFilePath(), dir.filePath(QStringLiteral("sub/vortak.log")));
}

void TestAppPaths::perUserFolderOtherwise()
{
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
    QVERIFY(QFileInfo(QFileInfo(demo).path()).isDir());
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "TestAppPaths.moc"
