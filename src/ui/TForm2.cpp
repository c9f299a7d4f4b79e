// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm2.h"

#include "session/Game.h"
#include "session/InfoRefresh.h"
#include "session/SessionStart.h"
#include "shell/process/ProcessExit.h"
#include "shell/settings/AppPaths.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"
#include "ui/AccessibleInterfaces.h"
#include "ui/ActionsGroup.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/FriendActionsGroup.h"
#include "ui/LogPanel.h"
#include "ui/MainWindowGroups.h"
#include "ui/MainWindowKeys.h"
#include "ui/MissionsGroup.h"
#include "ui/TrayIcon.h"
#include "ui/widgets/CreditLabel.h"
#include "ui/widgets/ScrollToFit.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

namespace vortak
{

namespace
{
// Builds the main window at fixed positions, connects its parts to the game session it holds by
// reference, and moves the window between the screen and the tray. Construction runs in one
// direction: the tray icon, the groups, the bottom line, and then the key setup and signal
// connections that use the pointers set by those steps. Many of the public operations only forward
// to the session, which holds the data. On the way to the tray the window records which companion
// windows it hid, and the tray toggle uses up that record to bring the same ones back. Closing the
// window ends the session first and the process last.
QGroupBox* groupBox(const QString& title, const QRect& geometry, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    group->setGeometry(geometry);
    return group;
}
} // namespace

TForm2::TForm2(Game& game, QWidget* parent)
    : QWidget(parent)
    , m_game(game)
{
    installAccessibleInterfaces();
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(AppPaths::programCaption());
    setWindowIcon(TrayIcon::programIcon());
    // CustomizeWindowHint switches off the default title bar set, so each wanted part is named.
    // The maximise button is left out, which agrees with the fixed size set below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);

    m_tray = new TrayIcon(this);
    m_tray->setObjectName(QStringLiteral("trayIcon"));
    // Hidden until showAfterLogin(). changeEvent() tests this visibility, so a minimise before the
    // login stays an ordinary one.
    m_tray->setVisible(false);
    connect(m_tray, &TrayIcon::clicked, this, &TForm2::toggleFromTray);
    connect(m_tray, &TrayIcon::statisticsRequested, this, &TForm2::statisticsRequested);
    m_tray->notifyMomentsOf(m_game);

    createGroups();
    createBottomLine();
    // Dereferences eight member pointers that start as null, so it must come after createGroups().
    // A new group that needs keys has to be created there before it is listed here.
    MainWindowKeys::apply(*this,
        {*m_refreshButton, *m_inventory, *m_actions, *m_missions, *m_logGroup, *m_logPanel, *m_bossBattle,
            *m_friendActions});
    // Qt does not replay a signal to a slot connected later, so this connection stands before the
    // caption is logged below. Lines emitted earlier do not reach the panel this way.
    connect(&m_game, &GameSession::lineLogged, m_logPanel, &LogPanel::appendLine);
    m_logPanel->setLogFilePath(m_game.logFile().path());
    m_game.logRaw(AppPaths::programCaption());

    UptimeClock& clock = m_game.uptimeClock();
    // Both labels must already exist, because the lambda dereferences them. They take their first
    // texts in createBottomLine(), and this signal only brings the later changes.
    connect(&clock, &UptimeClock::uptimeChanged, this, [this](const QString& clockText, const QString& dayText) {
        m_uptimeLabel->setText(clockText);
        m_dayLabel->setText(dayText);
    });
    connect(&m_game, &GameSession::friendCountChanged, this, &TForm2::showFriendCount);
    // The session's boxes (a stored setting that cannot be applied) show over this window.
    m_noticesBinding = m_game.bindNotices(m_notices);
}

TForm2::~TForm2() = default;

// Every group of the window is created here, at the place where it lives, bound to the session's
// objects that it shows.
void TForm2::createGroups()
{
    // The information, the boss inventory and "Бой с боссами" with the battle panel.
    m_groups = new MainWindowGroups(m_game, *this);
    // These three are borrowed from m_groups. The rest of the class uses the pointers directly, so
    // m_groups has to be built first.
    m_refreshButton = &m_groups->refreshButton();
    m_bossBattle = &m_groups->bossBattle();
    m_inventory = &m_groups->bossInventory();

    m_actions = new ActionsGroup(m_game, this);
    m_actions->move(360, 0);
    m_missions = new MissionsGroup(m_game.missionWalk(), this);
    // QRect::bottom() is the last row inside the rectangle, so adding 2 leaves one free pixel. A
    // group 100 high at y 0 has bottom() 99, and the next one starts at 101.
    m_missions->move(360, m_actions->geometry().bottom() + 2);

    m_logGroup = groupBox(QStringLiteral("Логи"), QRect(564, 0, 198, 256), this);
    m_logGroup->setObjectName(QStringLiteral("logGroup"));
    m_logPanel = new LogPanel(m_logGroup);
    connect(m_logPanel, &LogPanel::statisticsRequested, this, &TForm2::statisticsRequested);
    auto* logLayout = new QVBoxLayout(m_logGroup);
    logLayout->setContentsMargins(4, 2, 4, 4);
    logLayout->addWidget(m_logPanel);

    // The settings object is built each time the source is called, so no profile address is
    // captured while the window is being constructed.
    m_bossBattle->currentBattle().setProfileUrlSource(
        [this] { return ProgramSettings(ConfigFile(m_game.configPath())).profileUrl(); });
    m_friendActions = new FriendActionsGroup(m_game, &m_bossBattle->currentBattle());
    m_friendActions->setGeometry(CurrentBattleGroup::friendActionsPlace());
    connect(m_friendActions, &FriendActionsGroup::attackWindowRequested, this, &TForm2::attackWindowRequested);
    connect(m_friendActions, &FriendActionsGroup::settingsRequested, this, &TForm2::settingsRequested);
}

// The line sits at y 578 with height 16, so it ends at 594 of the 596 client height. The day label
// ends at 690 and the clock runs from 694 to 760, inside the width of 766.
void TForm2::createBottomLine()
{
    m_creditLabel = new CreditLabel(this);
    m_creditLabel->setObjectName(QStringLiteral("creditLabel"));
    m_creditLabel->setGeometry(6, 578, 300, 16);
    // The caption with an empty address stands here until setCredit() replaces both.
    m_creditLabel->setCredit(AppPaths::programCaption(), QUrl());

    m_dayLabel = new QLabel(m_game.uptimeClock().dayText(), this);
    m_dayLabel->setObjectName(QStringLiteral("dayLabel"));
    m_dayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_dayLabel->setGeometry(590, 578, 100, 16);
    m_uptimeLabel = new QLabel(m_game.uptimeClock().clockText(), this);
    m_uptimeLabel->setObjectName(QStringLiteral("uptimeLabel"));
    m_uptimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_uptimeLabel->setGeometry(694, 578, 66, 16);
}

void TForm2::setCredit(const QString& text, const QString& url)
{
    m_creditLabel->setCredit(text, QUrl(url));
}

QString TForm2::Func(const QStringList& X)
{
    return m_game.Func(X);
}

void TForm2::Log(const QString& Str)
{
    m_game.Log(Str);
}

int TForm2::getFriends()
{
    return m_game.getFriends();
}

void TForm2::refresh(const QString& getInfo)
{
    m_game.infoRefresh().refresh(getInfo);
}

void TForm2::bossRefresh(const QString& getInfo)
{
    m_game.infoRefresh().bossRefresh(getInfo);
}

void TForm2::getBoss()
{
    m_game.infoRefresh().getBoss();
}

InfoRefresh& TForm2::infoRefresh()
{
    return m_game.infoRefresh();
}

Session& TForm2::session()
{
    return m_game.session();
}

const QString& TForm2::configPath() const
{
    return m_game.configPath();
}

const FriendList& TForm2::friends() const
{
    return m_game.friends();
}

UptimeClock& TForm2::uptimeClock()
{
    return m_game.uptimeClock();
}

// The outcome is reported through m_settingsNotices, which is default-constructed until
// setSettingsDialog() has been called.
void TForm2::saveConfig()
{
    m_game.saveConfig(m_settingsNotices);
}

void TForm2::loadConfig()
{
    m_game.loadConfig();
}

BossBattle& TForm2::bosses()
{
    return m_game.bosses();
}

void TForm2::setSettingsDialog(QWidget* dialog)
{
    m_settingsNotices = BoxNotices(dialog);
}

void TForm2::startSession()
{
    m_game.startSession();
}

// Rebuilds the tray hint from the session's version text, account name and user id. The count
// itself is not read: friendCountChanged only gives the moment to look at these values again.
void TForm2::showFriendCount()
{
    const Session& session = m_game.session();
    m_tray->setHint(SessionStart::trayHint(session.versionText, session.accountName, session.userId));
}

void TForm2::showAfterLogin(bool automatic)
{
    // Without a notification area an automatic login would leave the program unreachable.
    const bool inTray = automatic && TrayIcon::isAvailable();
    if (!inTray)
        show();
    // Done for a shown window too, since minimising to the tray depends on the icon being visible.
    m_tray->setVisible(true);
    // Nothing else on screen tells the player that the program started and where it went.
    if (inTray) {
        const QString& account = m_game.session().accountName;
        m_tray->notify(QStringLiteral("Vortak - ") + account,
            QStringLiteral("Вход выполнен автоматически: аккаунт «%1». Окно скрыто — щёлкните по значку, "
                           "чтобы его показать.")
                .arg(account));
    }
}

void TForm2::toggleFromTray()
{
    // Qt counts a minimised window as visible, so a click on the icon sends that one to the tray
    // as well.
    if (isVisible()) {
        hideToTray();
        return;
    }
    showNormal();
    raise();
    // The exchange empties the member before any window is shown, so each record is used once and
    // the next hide starts from an empty list. A window destroyed in the meantime has become a
    // null QPointer and is skipped.
    for (const QPointer<QWidget>& window : std::exchange(m_hiddenWithThis, {})) {
        if (window) {
            window->show();
            window->raise();
        }
    }
    // Asked for last, so that the main window gets the focus after the companions have been
    // raised.
    activateWindow();
}

// Keeps only a QPointer, so ownership stays with the caller and a destroyed window leaves a null
// entry that hideToTray() passes over.
void TForm2::addCompanion(QWidget& window)
{
    if (!m_companions.contains(&window))
        m_companions.append(&window);
}

void TForm2::hideToTray()
{
    // Left on screen, they would stand for a program that went to the tray.
    for (const QPointer<QWidget>& window : std::as_const(m_companions)) {
        // Only windows on screen are recorded, so a companion the player had already closed stays
        // closed on return. A second call while hidden finds none visible and leaves the record
        // intact.
        if (window && window->isVisible()) {
            m_hiddenWithThis.append(window);
            window->hide();
        }
    }
    hide();
}

void TForm2::setVisible(bool visible)
{
    // show() and showNormal() both arrive here. The fit is repeated on every change from hidden to
    // shown, so a screen that changed while the window was in the tray is taken into account.
    if (visible && !isVisible()) {
        // The native window knows its frame once it exists (on Windows, before it shows).
        create();
        if (const QScreen* on = screen())
            scrollToFit(*this, QSize(ClientWidth, ClientHeight), on->availableGeometry(),
                windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins());
    }
    QWidget::setVisible(visible);
}

// The hide waits for the next turn of the event loop through a zero timer, so the window is not
// hidden in the middle of its own state change. With this as the timer's context, the call is
// dropped if the window is destroyed first.
void TForm2::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized))
        return;
    // Minimising leaves only the tray icon; without a tray it stays an ordinary minimise. Only
    // hidden: clearing the minimised state here would have the window manager map the window
    // again while Qt counts it hidden, a black frame that is never painted. showNormal() in
    // toggleFromTray() clears the state once the window comes back.
    if (TrayIcon::isAvailable() && m_tray->isVisible())
        QTimer::singleShot(0, this, [this] { hideToTray(); });
}

// The session is ended and the icon removed before the process exit, so any further closing work
// belongs above that last call.
void TForm2::closeEvent(QCloseEvent* event)
{
    m_game.end();
    m_tray->setVisible(false);
    event->accept();
    ProcessExit::now(0);
}

} // namespace vortak
