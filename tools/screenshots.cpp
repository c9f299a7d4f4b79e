// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the README's screenshots from the demo: the login window, the main window in a boss battle,
// the settings dialog and the attack window, each saved as OUTDIR/<name>.png; then, as the screen
// shows them with their frames, the box of a failed login, the tooltip of "Автовыполнение" and a
// friend run with its menu; then the window "Статистика" over a fortnight of play; last the main
// window again under Fusion with a dark palette.
// Run by scripts/make-screenshots.sh under a virtual X screen with a window manager and a tray,
// with throw-away per-user folders.
#include "app/AppStart.h"
#include "bosses/BossBattle.h"
#include "session/Game.h"
#include "shell/history/HistoryStore.h"
#include "shell/settings/AppPaths.h"
#include "ui/ActionsGroup.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossQueuePanel.h"
#include "ui/FriendActionsGroup.h"
#include "ui/HistoryWindow.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"
#include "ui/TForm4.h"
#include "ui/widgets/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMenu>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <functional>

using namespace vortak;

namespace
{
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

bool saveImage(const QImage& image, const QString& dir, const QString& name)
{
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool saved = !image.isNull() && image.save(path);
    QTextStream(saved ? stdout : stderr) << (saved ? "saved " : "cannot save ") << path << Qt::endl;
    return saved;
}

bool save(QWidget& window, const QString& dir, const QString& name)
{
    window.show();
    window.raise();
    settle();
    return saveImage(window.grab().toImage(), dir, name);
}

/// What the screen shows of the area, frames, tooltips and menus included.
QImage screenArea(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect inside = area.intersected(screen->geometry());
    return screen->grabWindow(0, inside.x(), inside.y(), inside.width(), inside.height()).toImage();
}

/// Runs show(), which opens a box or a menu and waits for it; meanwhile takes the screen around
/// what is open and the widgets given, then closes it.
bool saveWhileOpen(
    const std::function<void()>& show, const QList<const QWidget*>& around, const QString& dir, const QString& name)
{
    bool saved = false;
    QTimer::singleShot(1500, [&] {
        QWidget* open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        QRect area = open ? open->frameGeometry() : QRect();
        for (const QWidget* widget : around)
            area |=
                widget->isWindow() ? widget->frameGeometry() : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        saved = saveImage(screenArea(area.adjusted(-12, -12, 12, 12)), dir, name);
        if (open)
            open->close();
    });
    show();
    return saved;
}

/// A dark desktop theme's colours: light text on dark grey, a blue selection, grey disabled texts.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(53, 53, 53);
    const QColor text(230, 230, 230);
    for (const QPalette::ColorRole role :
        {QPalette::Window, QPalette::Button, QPalette::AlternateBase, QPalette::ToolTipBase})
        palette.setColor(role, window);
    for (const QPalette::ColorRole role :
        {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Base, QColor(35, 35, 35));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return palette;
}

} // namespace

int main(int argc, char* argv[])
{
    AppPaths::setApplicationNames();
    QApplication app(argc, argv);
    MessageBox::installTranslations();
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: vortak-screenshots OUTDIR" << Qt::endl;
        return 2;
    }
    const QString dir = args.at(1);
    QDir().mkpath(dir);
    // Nobody answers boxes here: each would stop the run.
    MessageBox::setNonInteractive(true);

    AppStart start;
    AppStart::Options options;
    options.demo = true;
    if (!start.start(options))
        return 1;
    bool ok = save(start.loginWindow(), dir, QStringLiteral("login"));

    start.loginWindow().Button1Click();
    TForm2& main = start.mainWindow();
    BossQueuePanel& queue = main.findChild<BossBattleGroup*>(QStringLiteral("bossBattleGroup"))->queuePanel();
    queue.difficultySelector().setCurrentIndex(0);
    queue.BossListAdd(QStringLiteral("Кирпич"));
    main.bosses().BitBtn14Click();
    ok = save(main, dir, QStringLiteral("battle")) && ok;
    // The same battle under a dark desktop theme: Fusion with a dark palette, taken now while the log
    // holds only the battle's lines.
    {
        const QString style = QApplication::style()->name();
        const QPalette palette = QApplication::palette();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
        ok = save(main, dir, QStringLiteral("battle-dark")) && ok;
        QApplication::setStyle(QStyleFactory::create(style));
        QApplication::setPalette(palette);
    }
    main.hide();
    ok = save(start.settingsDialog(), dir, QStringLiteral("settings")) && ok;
    start.settingsDialog().hide();
    ok = save(start.attackWindow(), dir, QStringLiteral("attack")) && ok;
    start.attackWindow().hide();

    // "Автовыполнение" on, and the pointer resting on it.
    main.show();
    main.raise();
    main.game().autoExecution().setMarked(AutoExecution::Cigarettes, true);
    const auto& actions = *main.findChild<ActionsGroup*>(QStringLiteral("actionsGroup"));
    QPushButton& autoButton = *actions.findChild<QPushButton*>(QStringLiteral("BitBtn7"));
    autoButton.click();
    settle();
    const QPoint pointer(autoButton.width() / 2, autoButton.height() / 2);
    QHelpEvent hover(QEvent::ToolTip, pointer, autoButton.mapToGlobal(pointer));
    QCoreApplication::sendEvent(&autoButton, &hover);
    settle();
    const QRect actionsArea(actions.mapToGlobal(QPoint(0, 0)), actions.size());
    ok = saveImage(screenArea(actionsArea.adjusted(-12, -2, 360, 60)), dir, QStringLiteral("tooltip")) && ok;
    autoButton.click();

    // A strength run under way, with the menu of its bar.
    FriendActionsGroup& friends = *main.findChild<FriendActionsGroup*>(QStringLiteral("friendActionsGroup"));
    friends.findChild<QPushButton*>(QStringLiteral("Button29"))->click();
    QProgressBar& bar = friends.bar(FriendRunKind::Strength);
    settle();
    settle();
    ok = saveWhileOpen([&] { Q_EMIT bar.customContextMenuRequested(QPoint(bar.width() / 2, bar.height() / 2)); },
             {&friends}, dir, QStringLiteral("friend-run"))
        && ok;
    main.game().friendRuns().stop(FriendRunKind::Strength);
    settle();
    main.hide();

    // A login that no server answers: the box and the login window behind it.
    TForm1& login = start.loginWindow();
    const ServerTable demoServers = main.game().servers();
    ServerTable closed = demoServers;
    for (QString& server : closed.servers)
        server = QStringLiteral("127.0.0.1:9");
    main.game().setServers(closed);
    login.show();
    login.raise();
    settle();
    MessageBox::setNonInteractive(false);
    ok = saveWhileOpen([&] { login.Button1Click(); }, {&login}, dir, QStringLiteral("login-failed")) && ok;
    MessageBox::setNonInteractive(true);
    main.game().setServers(demoServers);
    login.hide();

    // The demo's history of the last fortnight, as a player's might read (the throw-away folders
    // of the run keep it).
    const QString account = main.game().session().accountName;
    HistoryStore& history = start.history();
    // The values climb to what the demo's panel shows now.
    const InfoPanel& panel = main.game().information();
    const qint64 authority = panel.value(QStringLiteral("Авторитет")).toLongLong();
    const qint64 roubles = panel.value(QStringLiteral("Рубли")).toLongLong();
    const QDateTime morning(QDate::currentDate(), QTime(9, 0));
    const QStringList bosses{QStringLiteral("Кирпич - Обычный"), QStringLiteral("Лысый - Сложный")};
    for (int back = 13; back >= 0; --back) {
        const QDateTime day = morning.addDays(-back);
        const auto event = [&](int hour, HistoryKind kind, qint64 amount = 1, const QString& detail = {},
                               qint64 total = 0) {
            history.record(HistoryEvent{day.addSecs(hour * 3600), account, kind, amount, total, detail});
        };
        event(0, HistoryKind::Cigarettes, 180 + 7 * (back % 5));
        event(1, HistoryKind::Profit, 950 + 40 * (back % 3));
        event(1, HistoryKind::Shave);
        event(2, HistoryKind::FreeCards);
        for (int step = 0; step < 3 + back % 4; ++step)
            event(3, HistoryKind::MissionStep, 1, QStringLiteral("Бутырка"));
        for (int win = 0; win < 1 + back % 3; ++win) {
            event(4, HistoryKind::BossStarted, 1, bosses.at(win % 2));
            event(5, HistoryKind::BossWon, 1, bosses.at(win % 2));
        }
        event(6, HistoryKind::FriendRun, 40 - back % 6, QStringLiteral("Бицуха"), 42);
        event(7, HistoryKind::FriendRun, 25, QStringLiteral("Подогревы"), 25);
        event(8, HistoryKind::DuelWon, 3);
        if (back % 4 == 0)
            event(8, HistoryKind::DuelLost, 0);
        for (int refresh = 0; refresh < 3; ++refresh) {
            const QDateTime when = day.addSecs(refresh * 4 * 3600);
            const qint64 stepsLeft = back * 3 + 3 - refresh;
            history.record(
                HistoryValue{when, account, QStringLiteral("Авторитет"), QString::number(authority - 12 * stepsLeft)});
            history.record(
                HistoryValue{when, account, QStringLiteral("Рубли"), QString::number(roubles * (45 - stepsLeft) / 45)});
        }
    }
    start.showHistory();
    settle();
    settle();
    ok = save(*start.historyWindow(), dir, QStringLiteral("statistics")) && ok;
    // And its charts: Авторитет and Рубли, the boss wins.
    if (auto* tabs = start.historyWindow()->findChild<QTabWidget*>()) {
        tabs->setCurrentIndex(1);
        ok = save(*start.historyWindow(), dir, QStringLiteral("statistics-values")) && ok;
        tabs->setCurrentIndex(2);
        ok = save(*start.historyWindow(), dir, QStringLiteral("statistics-bosses")) && ok;
    }

    return ok ? 0 : 1;
}
