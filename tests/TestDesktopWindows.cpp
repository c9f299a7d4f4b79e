// SPDX-License-Identifier: GPL-3.0-or-later
// The windows under a real X server with a window manager and a notification area (see
// tests/support/desktop/run-on-desktop.sh): what the server and openbox make of them, asked of the
// server itself, since Qt's own view of a window can differ from what is on the screen.
#include "Children.h"
#include "ShellTestSetup.h"
#include "api/MyThread.h"
#include "session/Accounts.h"
#include "session/Game.h"
#include "shell/history/HistoryStore.h"
#include "ui/HistoryWindow.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/TrayIcon.h"
#include "ui/widgets/WindowPlace.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace vortak;

class TestDesktopWindows final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void minimiseLeavesOnlyTheTray();
    void windowButtons_data();
    void windowButtons();
    void clickDuringARequestRunsAtOnce();
    void balloonOnceTheIconIsPlaced();
    void hidingTakesTheOtherWindowsAlong();
    void windowsOpenOverTheMainWindowAndOnScreen();
    void launcherMatchesTheWindowClass();
};

namespace
{
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("(%1 failed: %2)").arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString windowId(const QWidget& window)
{
    return QString::number(window.winId());
}

/// The server's map state: "IsViewable", "IsUnMapped" or "IsUnviewable".
QString mapState(const QWidget& window)
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId(window)});
    const qsizetype at = info.indexOf(QLatin1String("Map State: "));
    return at < 0 ? info : info.mid(at + 11).section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString xProperty(const QWidget& window, const char* name)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), windowId(window), QString::fromLatin1(name)});
}

/// The name the running window manager gives itself (_NET_WM_NAME of its check window).
QString windowManagerName()
{
    const QString check =
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    const QString id = check.section(QLatin1Char('#'), 1).trimmed();
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")});
}

/// The share of the window's pixels, as the server holds them, that are black: a window that is
/// mapped but never painted is black all over under Xvfb.
double blackShare(const QWidget& window)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
    if (image.isNull())
        return 1;
    qsizetype black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            black += (image.pixel(x, y) & 0xffffff) == 0;
    return double(black) / double(image.width() * image.height());
}
} // namespace

void TestDesktopWindows::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                 .contains(QLatin1String("window id")),
        "no window manager");
    // The notification area must be there: without it minimising is an ordinary minimise, and the
    // test would check nothing.
    QTRY_VERIFY2_WITH_TIMEOUT(TrayIcon::isAvailable(), "no notification area appeared", 10000);
}

// Minimised, the window leaves the screen (the server unmaps it; only the tray icon stays); the
// tray brings it back mapped, not minimised, and painted. Twice, as a player does it again.
void TestDesktopWindows::minimiseLeavesOnlyTheTray()
{
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    TForm2 main(game);
    main.showAfterLogin();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTRY_COMPARE(mapState(main), QStringLiteral("IsViewable"));

    for (int round = 0; round < 2; ++round) {
        QCOMPARE(run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), windowId(main)}), QString());
        QTRY_VERIFY(!main.isVisible());
        QTRY_COMPARE(mapState(main), QStringLiteral("IsUnMapped"));
        // It stays off the screen, not mapped again by a late state change.
        QTest::qWait(300);
        QCOMPARE(mapState(main), QStringLiteral("IsUnMapped"));
        QVERIFY(test::child<TrayIcon>(main, "trayIcon").isShownInTray());

        Q_EMIT test::child<TrayIcon>(main, "trayIcon").clicked();
        QVERIFY(main.isVisible());
        QVERIFY(!(main.windowState() & Qt::WindowMinimized));
        QTRY_COMPARE(mapState(main), QStringLiteral("IsViewable"));
        QVERIFY(!xProperty(main, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_HIDDEN")));
        QTRY_VERIFY(blackShare(main) < 0.5);
    }
}

void TestDesktopWindows::windowButtons_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("minimises");
    QTest::newRow("login") << QStringLiteral("login") << false;
    QTest::newRow("settings") << QStringLiteral("settings") << false;
    QTest::newRow("attack") << QStringLiteral("attack") << false;
    QTest::newRow("main") << QStringLiteral("main") << true;
}

// The login, settings and attack windows ask for a close box alone; the main window also for
// minimising (into the tray). None maximises. The request is the window's Motif hints, and a window
// manager that honours them (icewm here, as the big desktops) allows exactly those actions. openbox
// reads from the hints only the title, border, move and resize, and keeps its minimise box on every
// window by design: there the allowed actions show only that none maximises.
void TestDesktopWindows::windowButtons()
{
    QFETCH(QString, window);
    QFETCH(bool, minimises);
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    std::unique_ptr<QWidget> shown;
    if (window == u"login")
        shown = std::make_unique<TForm1>(game, Accounts(setup.configPath()), QString());
    else if (window == u"settings")
        shown = std::make_unique<TForm3>();
    else if (window == u"attack")
        shown = std::make_unique<TForm4>(game);
    else
        shown = std::make_unique<TForm2>(game);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

    // _MOTIF_WM_HINTS = flags, functions, decorations, input mode, status.
    const QString hints = xProperty(*shown, "_MOTIF_WM_HINTS");
    const QStringList fields = hints.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    QVERIFY2(fields.size() == 5, qPrintable(hints));
    bool read = false;
    const uint functions = fields.at(1).trimmed().toUInt(&read, 16);
    QVERIFY2(read, qPrintable(hints));
    const uint decorations = fields.at(2).trimmed().toUInt(&read, 16);
    QVERIFY2(read, qPrintable(hints));
    enum : uint { FunctionAll = 0x1, FunctionMinimise = 0x8, FunctionMaximise = 0x10, FunctionClose = 0x20 };
    enum : uint { DecorationAll = 0x1, DecorationMinimise = 0x20, DecorationMaximise = 0x40 };
    QVERIFY2(!(functions & FunctionAll) && !(decorations & DecorationAll), qPrintable(hints));
    QVERIFY2(functions & FunctionClose, qPrintable(hints));
    QVERIFY2(bool(functions & FunctionMinimise) == minimises, qPrintable(hints));
    QVERIFY2(bool(decorations & DecorationMinimise) == minimises, qPrintable(hints));
    QVERIFY2(!(functions & FunctionMaximise) && !(decorations & DecorationMaximise), qPrintable(hints));

    QTRY_VERIFY(xProperty(*shown, "_NET_WM_ALLOWED_ACTIONS").contains(QLatin1String("_NET_WM_ACTION_CLOSE")));
    const QString actions = xProperty(*shown, "_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(!actions.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE")), qPrintable(actions));
    if (!windowManagerName().contains(QLatin1String("Openbox"), Qt::CaseInsensitive))
        QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")) == minimises, qPrintable(actions));
}

// A request waits for its worker while the windows take the player's clicks, which may start
// requests of their own. The worker here waits for the click itself, a real one from the X server:
// a wait that held back the player's input would only end when the worker gives up.
void TestDesktopWindows::clickDuringARequestRunsAtOnce()
{
    QPushButton button(QStringLiteral("Побриться"));
    button.resize(200, 60);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTRY_COMPARE(mapState(button), QStringLiteral("IsViewable"));
    std::mutex mutex;
    std::condition_variable wake;
    bool clicked = false;
    QObject::connect(&button, &QPushButton::clicked, &button, [&] {
        const std::lock_guard lock(mutex);
        clicked = true;
        wake.notify_all();
    });
    // Sent while the wait below runs: the X server hands the click to the program at once, and
    // the wait alone can take it in.
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), windowId(button),
            QStringLiteral("100"), QStringLiteral("30"), QStringLiteral("click"), QStringLiteral("1")});
    bool clickedDuringTheWait = false;
    runAndWait([&] {
        std::unique_lock lock(mutex);
        clickedDuringTheWait = wake.wait_for(lock, std::chrono::seconds(10), [&] { return clicked; });
    });
    QTRY_COMPARE_WITH_TIMEOUT(xdotool.state(), QProcess::NotRunning, 10000);
    QCOMPARE(xdotool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(xdotool.exitCode(), 0);
    QVERIFY(clickedDuringTheWait);
}

// Sent before the notification area has placed the icon, a balloon points at the screen's corner.
void TestDesktopWindows::balloonOnceTheIconIsPlaced()
{
    TrayIcon tray;
    tray.setVisible(true);
    tray.notify(QStringLiteral("Vortak - Демо"), QStringLiteral("Вход выполнен автоматически"));
    QVERIFY(tray.hasPendingNotices());
    QTRY_VERIFY(!tray.hasPendingNotices());
    const QRect place = tray.lastNoticePlace();
    QVERIFY2(!place.isEmpty() && place.topLeft() != QPoint(0, 0), "sent before the icon had a place");
    // trayer sits in the bottom right corner.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(place.center().x() > screen.center().x() && place.center().y() > screen.center().y(),
        qPrintable(QStringLiteral("%1,%2").arg(place.x()).arg(place.y())));
}

// "Скрыть" of the tray menu takes the windows that are open along, and "Показать" brings back
// those and no other.
void TestDesktopWindows::hidingTakesTheOtherWindowsAlong()
{
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    TForm2 main(game);
    TForm3 settings;
    TForm4 attack(game);
    HistoryStore store(HistoryStore::pathFor(setup.configPath()), [](const QString&) {});
    HistoryWindow history(store);
    for (QWidget* window : std::initializer_list<QWidget*>{&settings, &attack, &history})
        main.addCompanion(*window);
    main.show();
    test::child<TrayIcon>(main, "trayIcon").setVisible(true);
    settings.show();
    history.show();
    for (QWidget* window : std::initializer_list<QWidget*>{&main, &settings, &history})
        QTRY_COMPARE(mapState(*window), QStringLiteral("IsViewable"));

    QMenu& menu = test::child<TrayIcon>(main, "trayIcon").menu();
    Q_EMIT menu.aboutToShow();
    QAction* toggle = menu.actions().at(0);
    QCOMPARE(toggle->text(), QStringLiteral("Скрыть"));
    toggle->trigger();
    for (QWidget* window : std::initializer_list<QWidget*>{&main, &settings, &history}) {
        QVERIFY(!window->isVisible());
        QTRY_COMPARE(mapState(*window), QStringLiteral("IsUnMapped"));
    }

    Q_EMIT menu.aboutToShow();
    QCOMPARE(toggle->text(), QStringLiteral("Показать"));
    toggle->trigger();
    for (QWidget* window : std::initializer_list<QWidget*>{&main, &settings, &history})
        QTRY_COMPARE(mapState(*window), QStringLiteral("IsViewable"));
    QVERIFY(!attack.isVisible());
}

namespace
{
/// Whether the window's frame, as the window manager placed it, lies within the work area.
bool wholeOnScreen(const QWidget& window)
{
    return window.screen()->availableGeometry().contains(window.frameGeometry());
}
} // namespace

// The settings dialog opens over the main window, wherever that is, and "Статистика", larger than
// the part of the screen below the main window, still lies on screen, with the program's icon.
void TestDesktopWindows::windowsOpenOverTheMainWindowAndOnScreen()
{
    test::ShellTestSetup setup;
    Game game(setup.configPath());
    TForm2 main(game);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    main.move(area.right() - main.width() - 20, area.bottom() - main.height() - 40);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTRY_VERIFY(main.frameGeometry() != main.geometry());

    TForm3 settings;
    settings.setAnchor(&main);
    settings.toggleFrom(QStringLiteral("Дополнительные настройки"));
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    QTRY_VERIFY(settings.frameGeometry() != settings.geometry());
    const QPoint offset = settings.frameGeometry().center() - main.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    QVERIFY(wholeOnScreen(settings));

    HistoryStore store(HistoryStore::pathFor(setup.configPath()), [](const QString&) {});
    HistoryWindow history(store);
    QVERIFY(!history.windowIcon().isNull());
    placeOver(history, &main);
    history.showFor(QString());
    QVERIFY(QTest::qWaitForWindowExposed(&history));
    QTRY_VERIFY(history.frameGeometry() != history.geometry());
    QVERIFY2(wholeOnScreen(history),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(history.frameGeometry().x())
                       .arg(history.frameGeometry().y())
                       .arg(history.frameGeometry().width())
                       .arg(history.frameGeometry().height())));
}

// Docks match a window to its launcher by the class of WM_CLASS, which the desktop entry names.
void TestDesktopWindows::launcherMatchesTheWindowClass()
{
    QFile entry(QStringLiteral(VORTAK_DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QString wmClass;
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("StartupWMClass="))
            wmClass = QString::fromUtf8(line.mid(15)).trimmed();
    QCOMPARE(wmClass, QStringLiteral("Vortak"));

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORTAK_PROGRAM), {QStringLiteral("--demo")});
    QVERIFY(program.waitForStarted(5000));
    QString classes;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QString ids = run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(program.processId())});
            const QString id = ids.section(QLatin1Char('\n'), 0, 0).trimmed();
            if (id.isEmpty() || id.startsWith(u'('))
                return false;
            classes = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_CLASS")});
            return true;
        }(),
        20000);
    program.kill();
    program.waitForFinished(5000);
    QVERIFY2(classes.contains(QStringLiteral("\"vortak\", \"%1\"").arg(wmClass)), qPrintable(classes));
}

QTEST_MAIN(TestDesktopWindows)
#include "TestDesktopWindows.moc"
