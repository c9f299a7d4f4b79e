// SPDX-License-Identifier: GPL-3.0-or-later
// The demo config.ini: its ready accounts, each its own player on the stand-in server, and the
// stored settings that give the service's accounts something to play.
#include "FakeTicker.h"
#include "app/DemoSetup.h"
#include "session/Accounts.h"
#include "session/Game.h"
#include "shell/secrets/SealedStore.h"
#include "shell/settings/ConfigFile.h"

#include "DemoGame.h"
#include "SimServer.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace vortak;

class TestDemoSetup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void newConfigHoldsEveryAccount();
    void keptAccountsStay_data();
    void keptAccountsStay();
    void storedSettingsAtLogin_data();
    void storedSettingsAtLogin();
    void keptAccountKeepsItsSettings();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_config;
    sim::SimServer m_server; // never started: writeConfig reads only its address
};

void TestDemoSetup::init()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SealedStore::setKeyFileForTesting(m_dir->filePath(QStringLiteral("auth.key")));
    m_config = m_dir->filePath(QStringLiteral("config.ini"));
}

void TestDemoSetup::newConfigHoldsEveryAccount()
{
    DemoSetup::writeConfig(m_config, m_server);
    const Accounts accounts(m_config, KeyStorage::SealedOnly);
    QStringList expected;
    for (const DemoSetup::Account& demo : DemoSetup::ReadyAccounts)
        expected << QString::fromUtf8(demo.name);
    QCOMPARE(accounts.names(), expected);
    QCOMPARE(accounts.lastLogin(), QString::fromUtf8(DemoSetup::DemoAccount));

    // Each id is a player of its own: the stand-in server tells them apart by their names.
    QSet<QString> ids, players;
    for (const DemoSetup::Account& demo : DemoSetup::ReadyAccounts) {
        const Accounts::Entry entry = accounts.load(QString::fromUtf8(demo.name));
        QCOMPARE(entry.id, QString::fromLatin1(demo.userId));
        QCOMPARE(entry.key, QString::fromLatin1(demo.key));
        QVERIFY(Accounts::isUserId(entry.id));
        ids << entry.id;
        const QString info = m_server.demoGame().reply(
            QStringLiteral("getInfo"), {{"user", entry.id}, {"key", entry.key}, {"sig", "s"}, {"method", "getInfo"}});
        const qsizetype begin = info.indexOf(QStringLiteral("<name>")) + 6;
        players << QUrl::fromPercentEncoding(
            info.mid(begin, info.indexOf(QStringLiteral("</name>")) - begin).toLatin1());
    }
    QCOMPARE(ids.size(), 3);
    QCOMPARE(players.size(), 3);

    // A second start adds nothing.
    DemoSetup::writeConfig(m_config, m_server);
    QCOMPARE(Accounts(m_config, KeyStorage::SealedOnly).names(), expected);
}

void TestDemoSetup::keptAccountsStay_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("lastLogin");

    // A demo config of the earlier program, with its one demo account.
    QTest::newRow("one demo account") << QStringLiteral("[programmSettings]\nlastLogin=Демо\n[Демо]\nid=100500\n")
                                      << QStringList{"Демо", "Кореш", "Барыга"} << QStringLiteral("Демо");
    // The user's own account, chosen last, and a demo account kept under another id and spelling.
    QTest::newRow("the user's own") << QStringLiteral(
        "[programmSettings]\nlastLogin=Свой\n[Свой]\nid=7\n[кореш]\nid=9\n")
                                    << QStringList{"Свой", "кореш", "Демо", "Барыга"} << QStringLiteral("Свой");
    QTest::newRow("no last login") << QStringLiteral("[programmSettings]\n[Барыга]\nid=5\n")
                                   << QStringList{"Барыга", "Демо", "Кореш"} << QStringLiteral("Демо");
}

void TestDemoSetup::keptAccountsStay()
{
    QFETCH(QString, before);
    QFETCH(QStringList, names);
    QFETCH(QString, lastLogin);
    {
        QFile file(m_config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before.toUtf8());
    }
    ConfigFile original(m_config);
    QStringList keptIds;
    for (const QString& name : names)
        keptIds << original.read(name, QStringLiteral("id"));

    DemoSetup::writeConfig(m_config, m_server);
    const Accounts accounts(m_config, KeyStorage::SealedOnly);
    QCOMPARE(accounts.names(), names);
    QCOMPARE(accounts.lastLogin(), lastLogin);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!keptIds.at(i).isEmpty())
            QCOMPARE(accounts.load(names.at(i)).id, keptIds.at(i));
    }
}

void TestDemoSetup::storedSettingsAtLogin_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("autoExecution");
    // The window's demo account starts as a new user's: nothing marked, auto-execution refused.
    QTest::newRow("Демо") << QStringLiteral("Демо") << false << false;
    QTest::newRow("Кореш, to be switched on") << QStringLiteral("Кореш") << true << false;
    QTest::newRow("Барыга, on from the start") << QStringLiteral("Барыга") << true << true;
}

void TestDemoSetup::storedSettingsAtLogin()
{
    QFETCH(QString, account);
    QFETCH(bool, marked);
    QFETCH(bool, autoExecution);
    sim::SimServer server;
    server.enableDemoGame(true);
    QVERIFY(server.start(0));
    DemoSetup::writeConfig(m_config, server);

    const Accounts accounts(m_config, KeyStorage::SealedOnly);
    const Accounts::Entry entry = accounts.load(account);
    auto ticker = std::make_unique<FakeTicker>();
    FakeTicker& autoTicker = *ticker;
    Game game(m_config, std::move(ticker), std::make_unique<FakeTicker>());
    game.session().accountName = account;
    game.session().userId = entry.id;
    game.session().authKey = entry.key;
    // What the login runs after getting in: the account's stored settings, when it asks for them.
    game.sessionSettingsStep();

    for (int position = AutoExecution::Cigarettes; position <= AutoExecution::FreeCards; ++position)
        QCOMPARE(game.autoExecution().isMarked(position), marked);
    // The urgent tasks would start friend runs of their own beside the user's.
    QVERIFY(!game.autoExecution().isMarked(AutoExecution::UrgentTasks));
    QCOMPARE(game.autoExecution().isOn(), autoExecution);
    QCOMPARE(autoTicker.isActive(), autoExecution);

    // The switch the page offers: on for an account with marks, refused for one without.
    if (!autoExecution) {
        game.autoExecution().BitBtn7Click();
        QCOMPARE(game.autoExecution().isOn(), marked);
    }
}

void TestDemoSetup::keptAccountKeepsItsSettings()
{
    // The user switched auto-execution off for the account and unmarked all but one action.
    {
        QFile file(m_config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[programmSettings]\nlastLogin=Барыга\n[Барыга]\nid=100502\nactions=0100000\nsaveLoadSettings=0\n");
    }
    DemoSetup::writeConfig(m_config, m_server);
    const ConfigFile file(m_config);
    QCOMPARE(file.read(QStringLiteral("Барыга"), QStringLiteral("actions")), QStringLiteral("0100000"));
    QCOMPARE(file.read(QStringLiteral("Барыга"), QStringLiteral("saveLoadSettings")), QStringLiteral("0"));
    // The accounts it lacked come with theirs.
    QCOMPARE(file.read(QStringLiteral("Кореш"), QStringLiteral("actions")), QStringLiteral("1111100"));
    QCOMPARE(file.read(QStringLiteral("Кореш"), QStringLiteral("saveLoadSettings")), QStringLiteral("1"));
    QCOMPARE(file.read(QStringLiteral("Демо"), QStringLiteral("saveLoadSettings")), QString());
}

QTEST_GUILESS_MAIN(TestDemoSetup)
#include "TestDemoSetup.moc"
