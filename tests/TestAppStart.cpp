// SPDX-License-Identifier: GPL-3.0-or-later
#include "Children.h"
#include "ProtectedForms.h"
#include "SimServer.h"
#include "app/AppStart.h"
#include "shell/history/HistoryReader.h"
#include "shell/history/HistoryStore.h"
#include "shell/process/ProcessExit.h"
#include "shell/settings/ConfigFile.h"
#include "ui/FriendActionsGroup.h"
#include "ui/HistoryWindow.h"
#include "ui/LogPanel.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/widgets/MessageBox.h"

#include "session/Game.h"
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/KeyringStore.h"
#include "ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <thread>

using namespace vortak;

class TestAppStart final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void commandLine_data();
    void commandLine();
    void commandLineAnswersInRussian_data();
    void commandLineAnswersInRussian();
    void windowsInTheirOrder();
    void hiddenWindowsAtStart();
    void demoLogsIn();
    void unusableConfigReportedOnceAndKept_data();
    void unusableConfigReportedOnceAndKept();
    void startRemovesStaleSaveTemporaries();
    void startHidesAnOlderVersionsKey();
    void logFileThatCannotBeOpenedReportedOnce();
    void startSealsAnOlderCopysKeys();
    void startSealsClearKeys_data();
    void startSealsClearKeys();
    void secondStartBringsAnOpenBoxForward();
    void mainWindowOwnsTheOtherWindows();
#ifndef _WIN32
    void withoutDisplayOneLineAndCodeOne();
    void unreachableDisplayOneLineAndCodeOne_data();
    void unreachableDisplayOneLineAndCodeOne();
    void qtOptionsTakenByTheApplication_data();
    void qtOptionsTakenByTheApplication();
#endif
    void keyNeverLeavesTheProgram_data();
    void keyNeverLeavesTheProgram();

private:
    QTemporaryDir m_home;
    QString m_dataHome; ///< the per-user data folder of this test
    std::optional<int> m_exitCode;
};

void TestAppStart::initTestCase()
{
    // The demo's config lives in the per-user data folder: point it at a throw-away one.
#ifdef _WIN32
    // Windows takes the per-user folders from the user's profile, whatever the environment says:
    // Qt's test mode gives them a folder of the tests' own inside it, emptied first.
    QStandardPaths::setTestModeEnabled(true);
    m_dataHome = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(m_dataHome.contains(QLatin1String("/qttest/")));
    QVERIFY(QDir(m_dataHome).removeRecursively());
#else
    m_dataHome = m_home.filePath(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", m_dataHome.toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
#endif
    MessageBox::setNonInteractive(true);
    ProcessExit::setHandlerForTesting([this](int code) { m_exitCode = code; });
}

void TestAppStart::cleanupTestCase()
{
#ifdef _WIN32
    QDir(m_dataHome).removeRecursively();
#endif
}

void TestAppStart::cleanup()
{
    // Several tests compare the exact number of boxes shown, so each must begin with an empty
    // list.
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
    // --days: a hundred years at most, as the days' numbers hold no further.
    const auto days = [](const char* value) {
        return QStringList{
            QStringLiteral("vortak"), QStringLiteral("--stats"), QStringLiteral("--days"), QString::fromLatin1(value)};
    };
    QTest::newRow("days: a hundred years") << days("36600") << -1 << QString() << false;
    QTest::newRow("days: a day more") << days("36601") << 2 << QString() << false;
    QTest::newRow("days: past the int") << days("100000000") << 2 << QString() << false;
    QTest::newRow("days: past 64 bits") << days("99999999999999999999999") << 2 << QString() << false;
    QTest::newRow("days: none") << days("0") << 2 << QString() << false;
    QTest::newRow("days: negative") << days("-100000000") << 2 << QString() << false;
}

void TestAppStart::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, config);
    QFETCH(bool, demo);
    AppStart::Options options;
    const auto code = AppStart::parseCommandLine(arguments, options);
    // An empty result means that the program goes on, and -1 stands for it so that one int column
    // covers both outcomes. The options are compared only in that case, as a program that ends has
    // no use for them.
    QCOMPARE(code.value_or(-1), exitCode);
    if (!code) {
        QCOMPARE(options.configOption, config);
        QCOMPARE(options.demo, demo);
    }
}

void TestAppStart::commandLineAnswersInRussian_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("fragments"); // each in what the program printed
    const QString windowed = QStringLiteral(VORTAK_PROGRAM);
    const QString headless = QStringLiteral(VORTAK_HEADLESS_PROGRAM);
    // Qt's own texts, from its catalogue, beside ours; the usage line names the program by its file.
    const QStringList help{QStringLiteral("Использование: vortak"), QStringLiteral("Параметры:"),
        QStringLiteral("Вывод справки по параметрам командной строки."), QStringLiteral("Показать сведения о версии."),
        QStringLiteral("программа, которая играет в Тюрягу за вас"), QStringLiteral("Использовать ФАЙЛ как config.ini"),
        QStringLiteral("Работать без окон")};
    QTest::newRow("help") << windowed << QStringList{QStringLiteral("--help")} << 0 << help;
    QTest::newRow("version") << windowed << QStringList{QStringLiteral("--version")} << 0
                             << QStringList{QStringLiteral("Vortak " VORTAK_VERSION_TEXT "\n")};
    QTest::newRow("unknown option") << windowed << QStringList{QStringLiteral("--bogus")} << 2
                                    << QStringList{QStringLiteral(": Неизвестный параметр «bogus»."),
                                           QStringLiteral("Использование: vortak")};
    QTest::newRow("config without file") << windowed << QStringList{QStringLiteral("--config")} << 2
                                         << QStringList{QStringLiteral(": Отсутствует значение после «--config».")};
    QTest::newRow("stray argument") << windowed << QStringList{QStringLiteral("extra")} << 2
                                    << QStringList{QStringLiteral(": Лишний аргумент «extra».")};
    QTest::newRow("too many days") << windowed
                                   << QStringList{QStringLiteral("--stats"), QStringLiteral("--days"),
                                          QStringLiteral("100000000")}
                                   << 2 << QStringList{QStringLiteral(": Слишком большое число дней: 100000000")};
    QTest::newRow("headless too many days")
        << headless << QStringList{QStringLiteral("--stats"), QStringLiteral("--days"), QStringLiteral("36601")} << 2
        << QStringList{QStringLiteral(": Слишком большое число дней: 36601")};
    QTest::newRow("headless help") << headless << QStringList{QStringLiteral("--help")} << 0
                                   << (QStringList(help) << QStringLiteral("Использование: vortak-headless"));
    QTest::newRow("headless unknown option")
        << headless << QStringList{QStringLiteral("--demo"), QStringLiteral("-x")} << 2
        << QStringList{QStringLiteral("vortak-headless"), QStringLiteral(": Неизвестный параметр «x».")};
    // Qt's own options are QApplication's: the answer before any display passes over them whole,
    // never as the letters s, t, y, l, e.
    QTest::newRow("help with Qt's options")
        << windowed << QStringList{QStringLiteral("--help-all")} << 0
        << (QStringList(help) << QStringLiteral("Параметры Qt") << QStringLiteral("-style <стиль>")
                              << QStringLiteral("-platform <платформа>") << QStringLiteral("-qwindowgeometry")
                              << QStringLiteral("-reverse"));
    QTest::newRow("Qt's options beside a bad one")
        << windowed
        << QStringList{QStringLiteral("--demo"), QStringLiteral("-style"), QStringLiteral("Fusion"),
               QStringLiteral("--style=Windows"), QStringLiteral("-platform"), QStringLiteral("xcb"),
               QStringLiteral("-reverse"), QStringLiteral("--bogus")}
        << 2 << QStringList{QStringLiteral(": Неизвестный параметр «bogus».")};
    QTest::newRow("Qt's option without its value")
        << windowed << QStringList{QStringLiteral("--demo"), QStringLiteral("-style")} << 2
        << QStringList{QStringLiteral(": Отсутствует значение после «-style».")};
    QTest::newRow("headless refuses Qt's options")
        << headless << QStringList{QStringLiteral("--demo"), QStringLiteral("-style"), QStringLiteral("Fusion")} << 2
        << QStringList{QStringLiteral("vortak-headless"),
               QStringLiteral(": «-style» — параметр окон Qt, а без окон он не действует.")};
    QTest::newRow("headless refuses the platform")
        << headless << QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen")} << 2
        << QStringList{QStringLiteral("«--platform» — параметр окон Qt")};
    QTest::newRow("windowed program without windows refuses them")
        << windowed << QStringList{QStringLiteral("--headless"), QStringLiteral("-reverse")} << 2
        << QStringList{QStringLiteral("«-reverse» — параметр окон Qt")};
    QTest::newRow("headless help with Qt's options") << headless << QStringList{QStringLiteral("--help-all")} << 0
                                                     << QStringList{QStringLiteral("Использование: vortak-headless"),
                                                            QStringLiteral("Параметров Qt для окон у vortak-headless")};
}

void TestAppStart::commandLineAnswersInRussian()
{
    // The program itself, as the user starts it: Russian whatever the user's language, and without
    // a display (no window system is asked for before the answer).
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, fragments);
    for (const QString& language :
        {QStringLiteral("C"), QStringLiteral("ru_RU.UTF-8"), QStringLiteral("en_US.UTF-8")}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("LANG"), language);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        // Answers on standard output, complaints on standard error.
        const QString printed = QString::fromUtf8(process.readAllStandardOutput());
        const QString complained = QString::fromUtf8(process.readAllStandardError());
        const QString text = exitCode == 0 ? printed : complained;
        QVERIFY2((exitCode == 0 ? complained : printed).isEmpty(), qPrintable(printed + complained));
        for (const QString& fragment : fragments)
            QVERIFY2(text.contains(fragment), qPrintable(language + QStringLiteral(": ") + text));
    }
}

namespace
{
/// Records the top-level windows in the order in which they are made: each window names itself
/// (sets its title) in its constructor, and Qt delivers that at once.
class CreationOrder final : public QObject
{
public:
    // A filter on the application object sees the events of the other objects in its thread, so
    // windows need not be known beforehand.
    CreationOrder() { qApp->installEventFilter(this); }
    ~CreationOrder() override { qApp->removeEventFilter(this); }
    QStringList classes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only top-level widgets count, and a window is noted at its first title only. Later title
        // changes, such as a language or state text, would otherwise repeat it in the list.
        if (event->type() == QEvent::WindowTitleChange && widget != nullptr && widget->isWindow()
            && !m_seen.contains(widget)) {
            m_seen.append(widget);
            // The event arrives while the constructor is still running, so metaObject() answers
            // for the class whose constructor that is. A title set by a base class would be
            // recorded under the base's name.
            classes << QString::fromLatin1(widget->metaObject()->className());
        }
        // False lets the event go on to the window; the filter only watches.
        return false;
    }

private:
    QList<QObject*> m_seen;
};
} // namespace

void TestAppStart::windowsInTheirOrder()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("own.ini"));
    ConfigFile(config).write(QStringLiteral("Main"), QStringLiteral("id"), QStringLiteral("1"));
    AppStart start;
    AppStart::Options options;
    options.configOption = config;
    CreationOrder order;
    QVERIFY(start.start(options));
    // The main window, the settings dialog, the attack window, then the login window.
    QCOMPARE(order.classes,
        (QStringList{QStringLiteral("vortak::TForm2"), QStringLiteral("vortak::TForm3"),
            QStringLiteral("vortak::TForm4"), QStringLiteral("vortak::TForm1")}));
    QCOMPARE(start.configPath(), config);
    QCOMPARE(start.mainWindow().configPath(), config);
    QVERIFY(!start.mainWindow().isVisible());
    QVERIFY(!start.settingsDialog().isVisible());
    QVERIFY(!start.attackWindow().isVisible());
    QVERIFY(start.loginWindow().isVisible());
    QCOMPARE(start.loginWindow().ComboBox1().currentText(), QStringLiteral("Main"));
    QVERIFY(!start.demoServer());
    // "Дополнительные функции" shows and hides the attack window.
    QPushButton& attackButton =
        test::child<FriendActionsGroup>(start.mainWindow(), "friendActionsGroup").attackWindowButton();
    attackButton.click();
    QVERIFY(start.attackWindow().isVisible());
    QCOMPARE(start.attackWindow().windowTitle(), attackButton.text());
    attackButton.click();
    QVERIFY(!start.attackWindow().isVisible());
    // The log file lies beside the config.ini in use.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("vortak.log"))));
}

void TestAppStart::hiddenWindowsAtStart()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    ConfigFile(config).write(QStringLiteral("Main"), QStringLiteral("id"), QStringLiteral("1"));
    TrayIcon::setAvailableForTesting(true);
    AppStart start;
    AppStart::Options options;
    options.configOption = config;
    QVERIFY(start.start(options));
    TrayIcon::setAvailableForTesting(std::nullopt);

    // Of every window the program made, only the login window shows; no tray icon yet.
    QStringList shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            shown << QString::fromLatin1(window->metaObject()->className());
    }
    QCOMPARE(shown, QStringList{QStringLiteral("vortak::TForm1")});
    QVERIFY(!test::child<TrayIcon>(start.mainWindow(), "trayIcon").isVisible());
    QCOMPARE(start.settingsDialog().windowTitle(), QStringLiteral("Дополнительные настройки"));
    QCOMPARE(start.attackWindow().windowTitle(), QStringLiteral("Дополнительные функции"));
    const DailyFlags& flags = start.game().session().flags;
    QVERIFY(
        flags.presents && flags.shave && flags.toiletPaper && flags.cigarettes && flags.freeCards && flags.urgentTasks);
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
    QVERIFY2(start.configPath().startsWith(m_dataHome + u'/'), qPrintable(start.configPath()));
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
    // Sealed, even where a keyring answers (the keyring session of scripts/run-tests.sh): the demo
    // never writes into the user's keyring, neither at set-up nor when its login window saves.
    const QString demoAccount = QString::fromUtf8(AppStart::DemoAccount);
    QVERIFY(file.read(demoAccount, QStringLiteral("auth")).startsWith(test::ProtectedPrefix));
    login.Edit2().setText(QStringLiteral("demo-key"));
    login.Button3Click();
    QVERIFY(file.read(demoAccount, QStringLiteral("auth")).startsWith(test::ProtectedPrefix));
    QCOMPARE(KeyringStore::load(keyringEntry(start.configPath(), demoAccount)), std::nullopt);
    QCOMPARE(login.Edit2().text(), QStringLiteral("demo-key"));

    login.Button1Click();
    QVERIFY(MessageBox::shownBoxes().isEmpty());
    QVERIFY(login.isLoggedIn());
    QVERIFY(start.mainWindow().isVisible());
    QCOMPARE(start.mainWindow().session().serverNumber, 1);
    QVERIFY(start.mainWindow().session().friendCount > 0);
    QVERIFY(test::child<LogPanel>(start.mainWindow(), "Memo1").toPlainText().contains(QStringLiteral("\nИз друзей ")));
    // The demo runs for days: its server keeps no record of the requests it answered.
    QVERIFY(start.demoServer()->requests().isEmpty());
    // The window's demo account starts as a new user's: nothing marked, auto-execution off (the
    // other demo accounts store marks for the service to play).
    for (int position = AutoExecution::Cigarettes; position <= AutoExecution::UrgentTasks; ++position)
        QVERIFY(!start.game().autoExecution().isMarked(position));
    QVERIFY(!start.game().autoExecution().isOn());
    QCOMPARE(file.read(QStringLiteral("Кореш"), QStringLiteral("saveLoadSettings")), QStringLiteral("1"));

    // Once logged in, the empty boss queue is told through the tray's balloon as well.
    TrayIcon::setAvailableForTesting(true);
    test::child<TrayIcon>(start.mainWindow(), "trayIcon").setVisible(true);
    start.game().noteEvent(SessionEvent::BossQueueEmpty);
    start.game().noteEvent(SessionEvent::InformationRefreshed);
    QCOMPARE(test::child<TrayIcon>(start.mainWindow(), "trayIcon").notices(),
        QStringList{QStringLiteral("Все боссы завалены!")});

    // The demo keeps its history too: the tray's "Статистика" shows the logged-in account's, with
    // the values of its refreshes, beside its config file.
    QVERIFY(!start.historyWindow());
    for (QAction* action : test::child<TrayIcon>(start.mainWindow(), "trayIcon").menu().actions()) {
        if (action->text() == QStringLiteral("Статистика"))
            action->trigger();
    }
    QVERIFY(start.historyWindow());
    HistoryWindow& history = *start.historyWindow();
    QVERIFY(history.isVisible());
    QCOMPARE(history.accountBox().itemText(0), demoAccount);
    QVERIFY(history.chartViews().at(0)->chart()->series().value(0));
    QVERIFY(qobject_cast<QLineSeries*>(history.chartViews().at(0)->chart()->series().at(0))->count() > 0);
    QVERIFY(QFile::exists(HistoryStore::pathFor(start.configPath())));
    history.close();
    TrayIcon::setAvailableForTesting(std::nullopt);

    // A second start for the same config.ini while this one runs only raises this one's window; it
    // neither logs in nor touches the file. It is another program: its start must not wait on this
    // thread's event loop (Windows' pipes take the message only once the first reads it).
    start.mainWindow().hide();
    std::atomic<bool> secondStarted = true;
    std::atomic<int> secondEndCode = -1;
    std::thread secondStart([&] {
        AppStart second;
        secondStarted = second.start(options);
        secondEndCode = second.endCode();
    });
    QTRY_VERIFY(start.mainWindow().isVisible());
    secondStart.join();
    QVERIFY(!secondStarted);
    QCOMPARE(secondEndCode.load(), 0);
    QCOMPARE(
        ConfigFile(start.configPath()).read(QStringLiteral("programmSettings"), QStringLiteral("server3")), address);

    // Closing the main window ends the process at once; what the history had queued is written
    // first, and the file is closed: no write-ahead files stay beside it.
    const HistoryEvent shave{QDateTime::currentDateTime(), demoAccount, HistoryKind::Shave, 1, 0, {}};
    start.history().record(shave);
    start.mainWindow().close();
    QCOMPARE(m_exitCode, std::optional<int>(0));
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QVERIFY2(!QFileInfo::exists(HistoryStore::pathFor(start.configPath()) + suffix), qPrintable(suffix));
    const QList<HistoryDay> today = HistoryReader(HistoryStore::pathFor(start.configPath()))
                                        .days(demoAccount, shave.when.date(), shave.when.date());
    QCOMPARE(today.size(), 1);
    QVERIFY(today.at(0).kinds.count(HistoryKind::Shave) == 1);
    m_exitCode.reset();
    first.reset();

    // A later demo start keeps the demo accounts, none of them twice, and points at its new server.
    AppStart again;
    QVERIFY(again.start(options));
    QCOMPARE(again.loginWindow().ComboBox1().count(), static_cast<int>(DemoSetup::ReadyAccounts.size()));
    QCOMPARE(ConfigFile(again.configPath()).read(QStringLiteral("programmSettings"), QStringLiteral("server3")),
        again.demoServer()->address());
}

void TestAppStart::unusableConfigReportedOnceAndKept_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("a folder") << true;
    QTest::newRow("a binary file") << false;
}

void TestAppStart::unusableConfigReportedOnceAndKept()
{
    QFETCH(bool, folder);
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end. The literal is split after \x7f because the E that follows is a hex digit and would be
    // read as part of the escape.
    const QByteArray binary("[Main]\nid=1\n\0\x7f"
                            "ELF",
        15);
    if (folder) {
        // A folder under the file's own name makes a path that exists but cannot be opened as a
        // file.
        QVERIFY(QDir().mkpath(config));
    } else {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(binary);
    }
    AppStart start;
    AppStart::Options options;
    options.configOption = config;
    // A config.ini that cannot be used does not stop the program: start() succeeds and one box
    // tells the user.
    QVERIFY(start.start(options));
    const QList<MessageBox::Shown> boxes = MessageBox::shownBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Ошибка"));
    QVERIFY2(boxes.first().text.contains(QDir::toNativeSeparators(config)), qPrintable(boxes.first().text));
    // The binary file begins with a well-formed [Main] section, yet no account is offered: the
    // file is refused as a whole, not read up to the first odd byte.
    QCOMPARE(start.loginWindow().ComboBox1().count(), 0);

    // "Сохранить" of a new account says why and leaves the file as it is.
    start.loginWindow().Button5Click();
    start.loginWindow().ComboBox1().setEditText(QStringLiteral("Новый"));
    start.loginWindow().Button3Click();
    // The list was not cleared in between, so 2 means the box from the start plus one for the
    // refused save.
    QCOMPARE(MessageBox::shownBoxes().size(), 2);
    QVERIFY(MessageBox::shownBoxes().last().text.contains(u'\n'));
    if (folder) {
        QVERIFY(QFileInfo(config).isDir());
    } else {
        QFile file(config);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte, so even a rewrite that kept the readable part would fail.
        QCOMPARE(file.readAll(), binary);
    }
}

void TestAppStart::startRemovesStaleSaveTemporaries()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    ConfigFile(config).write(QStringLiteral("Main"), QStringLiteral("id"), QStringLiteral("1"));
    // A QVERIFY in a lambda returns from the lambda only: a failure is recorded, but the test goes
    // on to the next file.
    const auto make = [&](const QString& name, int ageSeconds) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Main]\nauth=copy\n");
        // The data must reach the disk before the time is set. A write left for the closing of the
        // file would move the modification time back to now, and the file would look fresh.
        file.flush();
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    };
    // The three files separate the two conditions. Only the first has both the save infix and the
    // age of 90 seconds and must go; the second has the infix but is 5 seconds old, as if a save
    // were still running; the third is old but has another name.
    make(QStringLiteral("config.ini.vortak-save-k1ll3d"), 90);
    make(QStringLiteral("config.ini.vortak-save-Runn1n"), 5);
    make(QStringLiteral("config.ini.old"), 90);
    AppStart start;
    AppStart::Options options;
    options.configOption = config;
    QVERIFY(start.start(options));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("config.ini.vortak-save-k1ll3d"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("config.ini.vortak-save-Runn1n"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("config.ini.old"))));
}

// An older version left config.ini readable by everyone, with a key in clear that stays until its
// account is saved again: the start makes the file its owner's alone, before the login window reads it.
void TestAppStart::startHidesAnOlderVersionsKey()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Main]\nid=1\nauth=clear-key\n");
    }
    QVERIFY(QFile::setPermissions(
        config, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    AppStart start;
    AppStart::Options options;
    options.configOption = config;
    QVERIFY(start.start(options));
#ifndef _WIN32
    // Windows keeps a user's files from the others by the profile's access lists, not by these bits.
    QCOMPARE(
        QFile::permissions(config) & QFileDevice::Permissions(0x0777), QFileDevice::ReadUser | QFileDevice::WriteUser);
#endif
    QCOMPARE(start.loginWindow().ComboBox1().currentText(), QStringLiteral("Main"));
}

// A vortak.log that cannot be opened is told once, by a box that names the file and the reason;
// the program goes on without the file.
void TestAppStart::logFileThatCannotBeOpenedReportedOnce()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    ConfigFile(config).write(QStringLiteral("Main"), QStringLiteral("id"), QStringLiteral("1"));
    const QString log = dir.filePath(QStringLiteral("vortak.log"));
    QVERIFY(QDir().mkpath(log)); // a folder in its place
    AppStart start;
    AppStart::Options options;
    options.configOption = config;
    QVERIFY(start.start(options));
    const QList<MessageBox::Shown> boxes = MessageBox::shownBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Ошибка"));
    QVERIFY2(boxes.first().text.contains(QDir::toNativeSeparators(log)), qPrintable(boxes.first().text));
    QVERIFY2(boxes.first().text.contains(QStringLiteral("папка")), qPrintable(boxes.first().text));
    start.game().Log(QStringLiteral("после начала"));
    QCOMPARE(MessageBox::shownBoxes().size(), 1);
    QVERIFY(start.loginWindow().isVisible());
}

// The window start too seals the keys in clear that an older version left in config.ini.bak.
void TestAppStart::startSealsAnOlderCopysKeys()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    ConfigFile(config).write(QStringLiteral("Main"), QStringLiteral("id"), QStringLiteral("1"));
    const QString copy = config + QStringLiteral(".bak");
    {
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Main]\nid=1\nauth=clear-old-key\nзаметка\n");
    }
    AppStart start;
    AppStart::Options options;
    options.configOption = config;
    QVERIFY(start.start(options));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("clear-old-key"));
    QFile log(dir.filePath(QStringLiteral("vortak.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(
        QString::fromUtf8(log.readAll()).count(QStringLiteral("В копии настроек ") + QDir::toNativeSeparators(copy)),
        1);
}

void TestAppStart::startSealsClearKeys_data()
{
    QTest::addColumn<QString>("accounts"); // the accounts' sections of config.ini
    QTest::addColumn<QStringList>("clearKeys");
    QTest::addColumn<QString>("line"); // the one line about the keys; empty: none
    QTest::newRow("one written by hand") << QStringLiteral("[Main]\nid=1\nauth=clear-key\n")
                                         << QStringList{QStringLiteral("clear-key")}
                                         << QStringLiteral("Ключ аккаунта Main зашифрован в config.ini");
    QTest::newRow("two, one already sealed")
        << (QStringLiteral("[Main]\nid=1\nauth=clear-a\n[Old]\nid=2\nauth=") + protectAuth({}, QStringLiteral("s"))
               + QStringLiteral("\n[Вася]\nid=3\nauth=clear-b\n"))
        << QStringList{QStringLiteral("clear-a"), QStringLiteral("clear-b")}
        << QStringLiteral("Ключи 2 аккаунтов (Main, Вася) зашифрованы в config.ini");
    // The window reaches the keyring: a key kept there is nothing to report.
    QTest::newRow("kept in a keyring") << QStringLiteral("[Main]\nid=1\nauth=$vortak1$keyring$YXV0aCBrZXlyaW5n\n")
                                       << QStringList() << QString();
}

// A key in clear, written by hand or kept in clear by an older version, is sealed at the window's
// start as at the start without windows: the file never keeps one, whatever the window then saves.
void TestAppStart::startSealsClearKeys()
{
    QFETCH(QString, accounts);
    QFETCH(QStringList, clearKeys);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((QStringLiteral("[programmSettings]\nlastLogin=Main\n") + accounts).toUtf8());
    }
    AppStart start;
    AppStart::Options options;
    options.configOption = config;
    QVERIFY(start.start(options));

    QFile file(config);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    int forms = 0;
    const QString opened = test::unprotected(written, &forms);
    for (const QString& key : clearKeys) {
        QVERIFY2(!written.contains(key), qPrintable(written));
        QVERIFY2(opened.contains(QStringLiteral("auth=") + key), qPrintable(opened));
    }
    QCOMPARE(forms, int(accounts.count(test::ProtectedPrefix) + clearKeys.size()));

    QFile log(dir.filePath(QStringLiteral("vortak.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    const QString panel = test::child<LogPanel>(start.mainWindow(), "Memo1").toPlainText();
    QCOMPARE(logged.count(QStringLiteral("зашифрован")), line.isEmpty() ? 0 : 1);
    QCOMPARE(panel.count(QStringLiteral("зашифрован")), line.isEmpty() ? 0 : 1);
    if (!line.isEmpty()) {
        QVERIFY2(logged.contains(line), qPrintable(logged));
        QVERIFY2(panel.contains(line), qPrintable(panel));
    }
    QVERIFY(!logged.contains(QStringLiteral("связке ключей")));
}

// A second start while a box waits for an answer brings the box forward, not the window under it:
// the window does not answer until the box is closed, and the program would look frozen.
void TestAppStart::secondStartBringsAnOpenBoxForward()
{
    QTemporaryDir dir;
    AppStart start;
    AppStart::Options options;
    options.configOption = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(start.start(options));
    QTRY_VERIFY(start.loginWindow().isVisible());
    QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), QStringLiteral("Да или нет?"),
        QMessageBox::Yes | QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QTRY_COMPARE(QApplication::activeWindow(), &box);
    // The player works in another program meanwhile.
    QWidget elsewhere;
    elsewhere.show();
    box.lower();
    elsewhere.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() != &box);

    std::thread secondStart([&] {
        AppStart second;
        second.start(options);
    });
    QTRY_COMPARE(QApplication::activeWindow(), &box);
    secondStart.join();
    QVERIFY(box.isVisible());
}

// The settings, the attack window and "Статистика" are windows of their own owned by the main
// window (the owner Windows is given: no taskbar button of their own, always over it), not
// widgets inside it.
void TestAppStart::mainWindowOwnsTheOtherWindows()
{
    QTemporaryDir dir;
    AppStart start;
    AppStart::Options options;
    options.configOption = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(start.start(options));
    start.mainWindow().show();
    start.settingsDialog().show();
    start.attackWindow().show();
    start.showHistory();
    QVERIFY(start.historyWindow());
    const QList<QWidget*> owned{&start.settingsDialog(), &start.attackWindow(), start.historyWindow()};
    for (QWidget* window : owned) {
        QVERIFY2(window->isWindow(), window->metaObject()->className());
        QVERIFY(window->isVisible());
        QVERIFY(window->windowHandle());
        QCOMPARE(window->windowHandle()->transientParent(), start.mainWindow().windowHandle());
    }
}

#ifndef _WIN32
void TestAppStart::withoutDisplayOneLineAndCodeOne()
{
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    const QStringList arguments{QStringLiteral("--config"), dir.filePath(QStringLiteral("config.ini"))};

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORTAK_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(error.count(u'\n'), 1);
    QVERIFY2(error.contains(QStringLiteral("DISPLAY")), qPrintable(error));
    QVERIFY(program.readAllStandardOutput().isEmpty());

    // An explicit platform needs no display: the program starts and waits for its login window.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess offscreen;
    offscreen.setProcessEnvironment(environment);
    offscreen.start(QStringLiteral(VORTAK_PROGRAM), arguments);
    QVERIFY(offscreen.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("vortak.log"))), 20000);
    QVERIFY(!offscreen.waitForFinished(500));
    offscreen.kill();
    offscreen.waitForFinished(5000);
}

void TestAppStart::unreachableDisplayOneLineAndCodeOne_data()
{
    QTest::addColumn<QStringList>("qtOptions");
    QTest::addColumn<QString>("display");
    QTest::newRow("DISPLAY") << QStringList() << QStringLiteral(":999");
    QTest::newRow("-display") << QStringList{QStringLiteral("-display"), QStringLiteral(":998")}
                              << QStringLiteral(":998");
}

void TestAppStart::unreachableDisplayOneLineAndCodeOne()
{
    // Qt's own end is a page of English and an abort.
    QFETCH(QStringList, qtOptions);
    QFETCH(QString, display);
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":999"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORTAK_PROGRAM),
        QStringList{QStringLiteral("--config"), dir.filePath(QStringLiteral("c.ini"))} + qtOptions);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(error.count(u'\n'), 1);
    QVERIFY2(error.startsWith(QStringLiteral("vortak: нет дисплея (не удалось подключиться к %1)").arg(display)),
        qPrintable(error));
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

void TestAppStart::qtOptionsTakenByTheApplication_data()
{
    QTest::addColumn<QStringList>("qtOptions");
    QTest::newRow("single dash") << QStringList{
        QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-style"), QStringLiteral("Fusion")};
    QTest::newRow("double dash") << QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen"),
        QStringLiteral("--style"), QStringLiteral("Fusion"), QStringLiteral("--reverse")};
    QTest::newRow("value after equals") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
        QStringLiteral("-style=Fusion"), QStringLiteral("-qwindowgeometry"), QStringLiteral("800x600+10+10")};
}

void TestAppStart::qtOptionsTakenByTheApplication()
{
    // No display and no QT_QPA_PLATFORM: the program runs only when Qt took -platform, and only
    // when it took the others too (what it leaves is read as the program's own).
    QFETCH(QStringList, qtOptions);
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORTAK_PROGRAM),
        QStringList{QStringLiteral("--config"), dir.filePath(QStringLiteral("config.ini"))} + qtOptions);
    QVERIFY(program.waitForStarted(5000));
    QTRY_VERIFY2_WITH_TIMEOUT(
        QFile::exists(dir.filePath(QStringLiteral("vortak.log"))) || program.state() == QProcess::NotRunning,
        qPrintable(QString::fromUtf8(program.readAllStandardError())), 20000);
    QVERIFY2(!program.waitForFinished(500), qPrintable(QString::fromUtf8(program.readAllStandardError())));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("vortak.log"))));
    program.kill();
    program.waitForFinished(5000);
}
#endif

namespace
{
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The per-user data folder of the program itself (no organisation folder, see AppPaths) when it
/// runs with its per-user folders in home.
QString programDataDir([[maybe_unused]] const QTemporaryDir& home)
{
#ifdef _WIN32
    // Windows takes it from the user's profile, which no environment of a child process changes:
    // the program started here uses the user's own folder.
    const QString testName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Vortak"));
    QStandardPaths::setTestModeEnabled(false);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(testName);
    return dir;
#else
    return home.filePath(QStringLiteral("data/Vortak"));
#endif
}
} // namespace

void TestAppStart::keyNeverLeavesTheProgram_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("own config, a clear key of an older version") << false;
    QTest::newRow("the demo, which saves its account") << true;
}

void TestAppStart::keyNeverLeavesTheProgram()
{
    // The program itself, run as the user runs it: it logs in automatically, starts the session and
    // refreshes; then the places where a key could end up are read: vortak.log, config.ini, and
    // everything the program printed.
    QFETCH(bool, demo);
    QTemporaryDir home;
    sim::SimServer server;
    server.enableDemoGame(true);
    QVERIFY(server.start(0));
    const QString key = demo ? QString::fromLatin1(AppStart::DemoKey) : QStringLiteral("leak-probe-7f3a9c1e");
    QString config;
    QStringList arguments;
    // A demo folder outside home (the user's own, on Windows) is used only where there is none yet,
    // and removed after.
    QString madeDemoDir;
    const auto removeDemo = qScopeGuard([&madeDemoDir] {
        if (!madeDemoDir.isEmpty()) {
            QDir(madeDemoDir).removeRecursively();
            QDir().rmdir(QFileInfo(madeDemoDir).path()); // the program's folder, when nothing else is in it
        }
    });
    if (demo) {
        // Where the program keeps its demo config.ini.
        const QString demoDir = programDataDir(home) + QStringLiteral("/demo");
        if (!demoDir.startsWith(home.path())) {
            if (QFileInfo::exists(demoDir))
                QSKIP(qPrintable(QStringLiteral("the user's own demo is in %1: left alone").arg(demoDir)));
            madeDemoDir = demoDir;
        }
        config = demoDir + QStringLiteral("/config.ini");
        QVERIFY(QDir().mkpath(QFileInfo(config).path()));
        QVERIFY(ConfigFile(config).write(
            QStringLiteral("programmSettings"), QStringLiteral("load"), QStringLiteral("auto")));
        arguments << QStringLiteral("--demo");
    } else {
        config = home.filePath(QStringLiteral("own/config.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(config).path()));
        ConfigFile file(config);
        QVERIFY(file.write(QStringLiteral("programmSettings"), QStringLiteral("load"), QStringLiteral("auto")));
        for (int i = 1; i <= 6; ++i)
            QVERIFY(
                file.write(QStringLiteral("programmSettings"), QStringLiteral("server%1").arg(i), server.address()));
        QVERIFY(file.write(QStringLiteral("Leak"), QStringLiteral("id"), QStringLiteral("100500")));
        QVERIFY(file.write(QStringLiteral("Leak"), QStringLiteral("auth"), key));
        arguments << QStringLiteral("--config") << config;
    }
    const QString log = QFileInfo(config).dir().filePath(QStringLiteral("vortak.log"));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VORTAK_PROGRAM), arguments);
    QVERIFY(program.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("человек играют в Тюрягу"), 20000);
    QTest::qWait(1500); // the refresh that follows the session start
    program.terminate();
    QVERIFY(program.waitForFinished(20000));

    const QByteArray printed = program.readAllStandardOutput() + program.readAllStandardError();
    const QByteArray logText = readAll(log);
    const QByteArray configText = readAll(config);
    QVERIFY(logText.contains("Vortak by Ostrel"));
    for (const QByteArray& probe : {key.toUtf8(), QUrl::toPercentEncoding(key)}) {
        QVERIFY2(!logText.contains(probe), logText.constData());
        QVERIFY2(!printed.contains(probe), printed.constData());
        if (demo)
            QVERIFY2(!configText.contains(probe), configText.constData());
    }
    // The key was in the program's hands: the game server got it with the login.
    bool sent = false;
    for (const auto& request : server.requests())
        sent = sent || request.field(QStringLiteral("key")) == key;
    if (!demo)
        QVERIFY(sent);
}

QTEST_MAIN(TestAppStart)
#include "TestAppStart.moc"
