// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ServerSettings.h"
#include "shell/settings/ProgramSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

class TestProgramSettings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void missingFileGivesBuiltInDefaults();
    void fileOverridesDefaults();
    void serverTableFollowsTheFile();
    void autoLogin_data();
    void autoLogin();
    void accountKeysReadTheirDefaults();
    void loginSpacing_data();
    void loginSpacing();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("config.ini")); }
    // Owned here and replaced by init(); path() dereferences it, so it is usable only once init()
    // has run.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProgramSettings::init()
{
    // Qt Test calls init() before each test function and again before each data row. The new
    // directory exists before the assignment deletes the old one, so no config.ini carries over,
    // not even between the rows of autoLogin().
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestProgramSettings::missingFileGivesBuiltInDefaults()
{
    const ProgramSettings settings{ConfigFile(path())};
    const ServerTable table = serverTable(settings);
    for (int number = 1; number <= 6; ++number)
        QCOMPARE(table.address(number), QStringLiteral("prison%1.example.invalid").arg(number));
    QVERIFY(!table.referer.isEmpty());
    QCOMPARE(settings.updateHost(), QString());
    QCOMPARE(settings.profileUrl(), QStringLiteral("https://vk.com/id"));
    QCOMPARE(settings.profileAddress(QStringLiteral("123")), QStringLiteral("https://vk.com/id123"));
    QCOMPARE(settings.duelAccount(), QString());
    QCOMPARE(settings.duelOpponent(), QString());
    QCOMPARE(settings.creditText(), QStringLiteral("Vortak by Ostrel"));
    QCOMPARE(settings.creditUrl(), QStringLiteral("https://vk.com/ostrel"));
    QCOMPARE(settings.lastLogin(), QString());
    QCOMPARE(settings.value(QLatin1String(ProgramKey::Load)), QStringLiteral("manual"));
    QVERIFY(!settings.autoLogin());
    QVERIFY(!settings.autoStart());
    QVERIFY2(!QFile::exists(path()), "reading never creates the file");
}

void TestProgramSettings::fileOverridesDefaults()
{
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is opened without QIODevice::Text, so the \r\n line ends reach the disk unchanged
    // on every platform.
    file.write("[PROGRAMMSETTINGS]\r\nUPDATEHOST=127.0.0.1:8080\r\nprofileUrl=http://profiles.test/u\r\n"
               "duelAccount=111\r\nduelOpponent=222\r\ncreditText=Мой бот\r\ncreditUrl=http://me.test/\r\n"
               "lastLogin=Вася\r\nautoStart=1\r\n");
    // Closing flushes QFile's buffer; without it the settings object could read an empty or
    // partial file.
    file.close();
    ProgramSettings settings{ConfigFile(path())};
    QCOMPARE(settings.updateHost(), QStringLiteral("127.0.0.1:8080"));
    QCOMPARE(settings.profileAddress(QStringLiteral("5")), QStringLiteral("http://profiles.test/u5"));
    QCOMPARE(settings.duelAccount(), QStringLiteral("111"));
    QCOMPARE(settings.duelOpponent(), QStringLiteral("222"));
    QCOMPARE(settings.creditText(), QStringLiteral("Мой бот"));
    QCOMPARE(settings.creditUrl(), QStringLiteral("http://me.test/"));
    QCOMPARE(settings.lastLogin(), QStringLiteral("Вася"));
    QVERIFY(settings.autoStart());
    // The file said "1" until now; the next read through the same object must already see the new
    // value.
    QVERIFY(settings.setValue(QLatin1String(ProgramKey::AutoStart), QStringLiteral("0")));
    QVERIFY(!settings.autoStart());
}

void TestProgramSettings::serverTableFollowsTheFile()
{
    ProgramSettings settings{ConfigFile(path())};
    QVERIFY(settings.setValue(ProgramKey::server(3), QStringLiteral("127.0.0.1:4711")));
    QVERIFY(settings.setValue(QLatin1String(ProgramKey::Referer), QStringLiteral("http://client.test/")));
    const ServerTable table = serverTable(settings);
    QCOMPARE(table.address(3), QStringLiteral("127.0.0.1:4711"));
    QCOMPARE(table.address(1), QStringLiteral("prison1.example.invalid"));
    QCOMPARE(table.address(6), QStringLiteral("prison6.example.invalid"));
    QCOMPARE(table.referer, QStringLiteral("http://client.test/"));
    QCOMPARE(ProgramKey::server(0), QString());
    QCOMPARE(ProgramKey::server(7), QString());

    // Only a table of six placeholders counts as unset; a value in any case or with spaces still is one.
    QVERIFY(!hasOnlyPlaceholderServers(table));
    QVERIFY(settings.setValue(ProgramKey::server(3), QStringLiteral(" PRISON3.example.invalid ")));
    QVERIFY(hasOnlyPlaceholderServers(serverTable(settings)));
    QVERIFY(settings.setValue(ProgramKey::server(6), QString()));
    QVERIFY(!hasOnlyPlaceholderServers(serverTable(settings)));
}

void TestProgramSettings::autoLogin_data()
{
    QTest::addColumn<QString>("load");
    QTest::addColumn<bool>("automatic");
    QTest::newRow("auto") << "auto" << true;
    QTest::newRow("manual") << "manual" << false;
    // A word that sounds affirmative is not enough; among these rows only "auto" turns the login
    // on.
    QTest::newRow("other") << "yes" << false;
    QTest::newRow("empty") << "" << false;
}

void TestProgramSettings::autoLogin()
{
    QFETCH(QString, load);
    QFETCH(bool, automatic);
    ProgramSettings settings{ConfigFile(path())};
    QVERIFY(settings.setValue(QLatin1String(ProgramKey::Load), load));
    QCOMPARE(settings.autoLogin(), automatic);
}

void TestProgramSettings::accountKeysReadTheirDefaults()
{
    // The account name selects whose values are read; nothing is stored for it yet, so the reads
    // below return defaults.
    AccountSettings account(ConfigFile(path()), QStringLiteral("Вася"));
    QCOMPARE(account.value(AccountKey::Id), QString());
    QCOMPARE(account.value(AccountKey::Auth), QString());
    QCOMPARE(account.value(AccountKey::Actions), QStringLiteral("0000000"));
    QCOMPARE(account.value(AccountKey::Prison), QStringLiteral("0"));
    QCOMPARE(account.value(AccountKey::DoPrison), QStringLiteral("000"));
    QCOMPARE(account.value(AccountKey::SaveLoadSettings), QStringLiteral("0"));
    QCOMPARE(account.value(AccountKey::LoadBossList), QStringLiteral("0"));
    QCOMPARE(account.value(AccountKey::BossListPath), QString());
    QCOMPARE(account.value(AccountKey::AutoHit), QStringLiteral("0"));
    // Differs from the default "0", so reading "-1" back proves that the value was stored.
    QVERIFY(account.setValue(AccountKey::Prison, QStringLiteral("-1")));
    // A second object with the name in capitals must find the same account, so name matching
    // ignores case for Cyrillic letters too.
    QCOMPARE(
        AccountSettings(ConfigFile(path()), QStringLiteral("ВАСЯ")).value(AccountKey::Prison), QStringLiteral("-1"));
    QCOMPARE(settingDefault(QStringLiteral("DOPRISON")), QStringLiteral("000"));
}

void TestProgramSettings::loginSpacing_data()
{
    QTest::addColumn<QString>("stored"); // null: no key at all
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("missing") << QString() << 2000;
    QTest::newRow("seconds") << QStringLiteral("5") << 5000;
    QTest::newRow("a fraction") << QStringLiteral(" 0.5 ") << 500;
    QTest::newRow("none between") << QStringLiteral("0") << 0;
    QTest::newRow("negative") << QStringLiteral("-3") << 2000;
    QTest::newRow("no number") << QStringLiteral("two") << 2000;
    QTest::newRow("not a number") << QStringLiteral("nan") << 2000;
    QTest::newRow("beyond an hour") << QStringLiteral("1e9") << 3600 * 1000;
}

void TestProgramSettings::loginSpacing()
{
    QFETCH(QString, stored);
    QFETCH(int, milliseconds);
    ProgramSettings settings{ConfigFile(path())};
    if (!stored.isNull())
        QVERIFY(settings.setValue(QLatin1String(ProgramKey::LoginSpacing), stored));
    QCOMPARE(settings.loginSpacingMs(), milliseconds);
}

// Needs no display, since this main creates a QCoreApplication. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProgramSettings)
#include "TestProgramSettings.moc"
