// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm2.h"

#include "bosses/BossBattle.h"
#include "session/GameSession.h"
#include "session/InfoRefresh.h"
#include "session/SessionStart.h"
#include "shell/process/ProcessExit.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"
#include "ui/ActionsGroup.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/FriendActionsGroup.h"
#include "ui/InfoGroup.h"
#include "ui/InfoLabelsBinding.h"
#include "ui/LogPanel.h"
#include "ui/MainWindowGroups.h"
#include "ui/MissionsGroup.h"
#include "ui/TrayIcon.h"
#include "ui/WindowSettingsBinding.h"
#include "ui/widgets/CreditLabel.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vortak
{

namespace
{
QGroupBox* groupBox(const QString& title, const QRect& geometry, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    group->setGeometry(geometry);
    return group;
}
} // namespace

TForm2::TForm2(GameSession& game, QWidget* parent)
    : QWidget(parent)
    , m_game(game)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Vortak by Ostrel"));
    setWindowIcon(TrayIcon::programIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);

    m_tray = new TrayIcon(this);
    m_tray->setVisible(false);
    connect(m_tray, &TrayIcon::clicked, this, &TForm2::toggleFromTray);

    createGroups();
    createBottomLine();
    connect(&m_game, &GameSession::lineLogged, m_logPanel, &LogPanel::appendLine);
    m_logPanel->setLogFilePath(m_game.logFile().path());
    m_game.logRaw(QStringLiteral("Vortak by Ostrel"));

    UptimeClock& clock = m_game.uptimeClock();
    connect(&clock, &UptimeClock::uptimeChanged, this, [this](const QString& clockText, const QString& dayText) {
        m_uptimeLabel->setText(clockText);
        m_dayLabel->setText(dayText);
    });
    connect(&clock, &UptimeClock::countdownsTick, this, &TForm2::countdownsTick);
    connect(&clock, &UptimeClock::dailyReset, this, &TForm2::dailyReset);
    connect(&m_game, &GameSession::friendCountChanged, this, &TForm2::showFriendCount);
    connect(&m_game, &GameSession::refreshStep, this, &TForm2::sessionRefreshStep);
    connect(&m_game, &GameSession::settingsStep, this, &TForm2::sessionSettingsStep);
}

TForm2::~TForm2()
{
    // The battle group takes itself off m_bosses as it goes: it goes first, while m_bosses is there.
    delete m_bossBattle;
}

// Every group of the window is created here, at the place where it lives. The groups of the later
// subsystems replace these frames with their own group widgets (same geometry, same parent).
void TForm2::createGroups()
{
    // The information, the boss inventory and "Бой с боссами" with the battle panel, wired together.
    m_bosses = std::make_unique<BossBattle>(m_game);
    m_groups = new MainWindowGroups(m_game, *m_bosses, *this);
    m_info = &m_groups->information();
    m_infoGroup = m_info;
    m_refreshButton = &m_groups->refreshButton();
    m_bossBattle = &m_groups->bossBattle();
    m_battleGroup = m_bossBattle;
    m_currentBattleGroup = &m_bossBattle->currentBattle();
    m_inventory = &m_groups->bossInventory();
    m_inventoryGroup = m_inventory;

    auto* infoLabels = new InfoLabelsBinding(*m_info, this);
    m_actions = new ActionsGroup(m_game, *infoLabels, this);
    m_actionsGroup = m_actions;
    m_actionsGroup->move(360, 0);
    m_missions = new MissionsGroup(m_game, *infoLabels, this);
    m_missionsGroup = m_missions;
    m_missionsGroup->move(360, m_actionsGroup->geometry().bottom() + 2);

    m_logGroup = groupBox(QStringLiteral("Логи"), QRect(564, 0, 198, 256), this);
    m_logPanel = new LogPanel(m_logGroup);
    auto* logLayout = new QVBoxLayout(m_logGroup);
    logLayout->setContentsMargins(4, 2, 4, 4);
    logLayout->addWidget(m_logPanel);

    m_bossBattle->currentBattle().setProfileUrlSource(
        [this] { return ProgramSettings(ConfigFile(m_game.configPath())).profileUrl(); });
    m_friendActions = new FriendActionsGroup(m_game, m_currentBattleGroup);
    m_friendActions->setGeometry(CurrentBattleGroup::friendActionsPlace());
    m_friendActionsGroup = m_friendActions;

    // The clock's countdown step: the profit countdown first, then the battle time.
    connect(this, &TForm2::countdownsTick, m_info, &InfoGroup::countdownTick);
    connect(this, &TForm2::countdownsTick, m_bosses.get(), &BossBattle::countdownTick);
    connect(this, &TForm2::sessionRefreshStep, m_refreshButton, &QPushButton::click);
}

void TForm2::createBottomLine()
{
    m_creditLabel = new CreditLabel(this);
    m_creditLabel->setGeometry(6, 578, 300, 16);
    m_creditLabel->setCredit(QStringLiteral("Vortak by Ostrel"), QUrl());

    m_dayLabel = new QLabel(m_game.uptimeClock().dayText(), this);
    m_dayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_dayLabel->setGeometry(590, 578, 100, 16);
    m_uptimeLabel = new QLabel(m_game.uptimeClock().clockText(), this);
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
    m_groups->infoRefresh().refresh(getInfo);
}

void TForm2::bossRefresh(const QString& getInfo)
{
    m_groups->infoRefresh().bossRefresh(getInfo);
}

void TForm2::getBoss()
{
    m_groups->infoRefresh().getBoss();
}

InfoRefresh& TForm2::infoRefresh()
{
    return m_groups->infoRefresh();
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

QProgressBar& TForm2::friendBar(int number)
{
    return m_friendActions->bar(static_cast<FriendRunKind>(number - 1));
}

UptimeClock& TForm2::uptimeClock()
{
    return m_game.uptimeClock();
}

void TForm2::saveConfig()
{
    if (m_windowSettings)
        m_windowSettings->saveConfig();
}

void TForm2::loadConfig()
{
    if (m_windowSettings)
        m_windowSettings->loadConfig();
}

void TForm2::startSession()
{
    m_game.startSession();
}

void TForm2::showFriendCount()
{
    const Session& session = m_game.session();
    m_tray->setHint(SessionStart::trayHint(session.versionText, session.accountName, session.userId));
}

void TForm2::showAfterLogin()
{
    // Without a notification area an automatic login would leave the program unreachable.
    if (!m_game.session().autoLogin || !TrayIcon::isAvailable())
        show();
    m_tray->setVisible(true);
}

void TForm2::toggleFromTray()
{
    if (isVisible()) {
        hide();
        return;
    }
    showNormal();
    raise();
    activateWindow();
}

void TForm2::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized))
        return;
    // Minimising leaves only the tray icon; without a tray it stays an ordinary minimise.
    if (TrayIcon::isAvailable() && m_tray->isVisible())
        QTimer::singleShot(0, this, [this] {
            hide();
            setWindowState(windowState() & ~Qt::WindowMinimized);
        });
}

void TForm2::closeEvent(QCloseEvent* event)
{
    m_game.end();
    m_tray->setVisible(false);
    event->accept();
    ProcessExit::now(0);
}

} // namespace vortak
