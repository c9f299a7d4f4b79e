// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimServer.h"
#include "app/AppStart.h"
#include "shell/process/ProcessExit.h"
#include "shell/settings/ConfigFile.h"
#include "ui/LogPanel.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/widgets/MessageBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

class TestAppStart final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void commandLine_data();
    void commandLine();
    void windowsInTheirOrder();
    void demoLogsIn();
    void qtTextsInRussian();

private:
    QTemporaryDir m_home;
    std::optional<int> m_exitCode;
};

void TestAppStart::initTestCase()
{
    // The demo's config lives in the per-user data folder: point it at a throw-away one.
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    MessageBox::setNonInteractive(true);
    ProcessExit::setHandlerForTesting([this](int code) { m_exitCode = code; });
}

void TestAppStart::cleanup()
{
    MessageBox::clearShown();
}

void TestAppStart::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode"); // -1: the program goes on
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("demo");
    QTest::newRow("plain") << QStringList{QStringLiteral("vortak")} << -1 << QString() << false;
    QTest::newRow("config") << QStringList{QStringLiteral("vortak"), QStringLiteral("--config"),
        QStringLiteral("/tmp/x.ini")}
                            << -1 << QStringLiteral("/tmp/x.ini") << false;
    QTest::newRow("demo") << QStringList{QStringLiteral("vortak"), QStringLiteral("--demo")} << -1 << QString() << true;
    QTest::newRow("help") << QStringList{QStringLiteral("vortak"), QStringLiteral("--help")} << 0 << QString() << false;
    QTest::newRow("version") << QStringList{QStringLiteral("vortak"), QStringLiteral("--version")} << 0 << QString()
                             << false;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("vortak"), QStringLiteral("--bogus")} << 2
                                    << QString() << false;
    QTest::newRow("config without file") << QStringList{QStringLiteral("vortak"), QStringLiteral("--config")} << 2
                                         << QString() << false;
    QTest::newRow("stray argument") << QStringList{QStringLiteral("vortak"), QStringLiteral("extra")} << 2 << QString()
                                    << false;
}

void TestAppStart::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, config);
    QFETCH(bool, demo);
    AppStart::Options options;
    const auto code = AppStart::parseCommandLine(arguments, options);
    QCOMPARE(code.value_or(-1), exitCode);
    if (!code) {
        QCOMPARE(options.configOption, config);
        QCOMPARE(options.demo, demo);
    }
}

void TestAppStart::windowsInTheirOrder()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("own.ini"));
    ConfigFile(config).write(QStringLiteral("Main"), QStringLiteral("id"), QStringLiteral("1"));
    AppStart start;
    AppStart::Options options;
    options.configOption = config;
    QVERIFY(start.start(options));
    QCOMPARE(start.configPath(), config);
    QCOMPARE(start.mainWindow().configPath(), config);
    QVERIFY(!start.mainWindow().isVisible());
    QVERIFY(!start.settingsDialog().isVisible());
    QVERIFY(!start.attackWindow().isVisible());
    QVERIFY(start.loginWindow().isVisible());
    QCOMPARE(start.loginWindow().ComboBox1().currentText(), QStringLiteral("Main"));
    QVERIFY(!start.demoServer());
    // The log file lies beside the config.ini in use.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("vortak.log"))));
}

void TestAppStart::demoLogsIn()
{
    auto first = std::make_unique<AppStart>();
    AppStart& start = *first;
    AppStart::Options options;
    options.demo = true;
    QVERIFY(start.start(options));
    QVERIFY(start.demoServer());
    const QString address = start.demoServer()->address();
    QVERIFY(start.configPath().startsWith(m_home.path()));
    const ConfigFile file(start.configPath());
    for (int i = 1; i <= 6; ++i)
        QCOMPARE(file.read(QStringLiteral("programmSettings"), QStringLiteral("server") + QString::number(i)), address);
    QCOMPARE(file.read(QStringLiteral("programmSettings"), QStringLiteral("updateHost")), address);

    TForm1& login = start.loginWindow();
    QVERIFY(login.isVisible());
    QVERIFY(MessageBox::shownBoxes().isEmpty()); // the demo publishes this very version
    QCOMPARE(login.ComboBox1().currentText(), QString::fromUtf8(AppStart::DemoAccount));
    QCOMPARE(login.Edit1().text(), QStringLiteral("100500"));
    QCOMPARE(login.Edit2().text(), QStringLiteral("demo-key"));
    QVERIFY(!file.read(QString::fromUtf8(AppStart::DemoAccount), QStringLiteral("auth"))
                 .contains(QStringLiteral("demo-key")));

    login.Button1Click();
    QVERIFY(MessageBox::shownBoxes().isEmpty());
    QVERIFY(login.isLoggedIn());
    QVERIFY(start.mainWindow().isVisible());
    QCOMPARE(start.mainWindow().session().serverNumber, 1);
    QVERIFY(start.mainWindow().session().friendCount > 0);
    QVERIFY(start.mainWindow().logPanel().toPlainText().contains(QStringLiteral("\nИз друзей ")));

    // A second start for the same config.ini while this one runs only raises this one's window; it
    // neither logs in nor touches the file.
    start.mainWindow().hide();
    {
        AppStart second;
        QVERIFY(!second.start(options));
        QCOMPARE(second.endCode(), 0);
    }
    QTRY_VERIFY(start.mainWindow().isVisible());
    QCOMPARE(
        ConfigFile(start.configPath()).read(QStringLiteral("programmSettings"), QStringLiteral("server3")), address);
    first.reset();

    // A later demo start keeps the one demo account and points at its new server.
    AppStart again;
    QVERIFY(again.start(options));
    QCOMPARE(again.loginWindow().ComboBox1().count(), 1);
    QCOMPARE(ConfigFile(again.configPath()).read(QStringLiteral("programmSettings"), QStringLiteral("server3")),
        again.demoServer()->address());
}

// The message boxes' Yes and No come from Qt's own translation, which the package depends on.
void TestAppStart::qtTextsInRussian()
{
    QVERIFY(AppStart::installQtTranslation(*QCoreApplication::instance()));
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("Вопрос"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
}

QTEST_MAIN(TestAppStart)
#include "TestAppStart.moc"
