// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm2.h"

#include "session/SessionStart.h"
#include "shell/process/ProcessExit.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"
#include "ui/CurrentBattleGroup.h"
#include "ui/InfoGroup.h"
#include "ui/LogPanel.h"
#include "ui/TrayIcon.h"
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

TForm2::TForm2(const QString& configPath, QWidget* parent)
    : QWidget(parent)
    , m_configPath(configPath)
    , m_client(ServerTable{}, m_signatures)
    , m_uptime(m_session.flags)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Vortak by Ostrel"));
    setWindowIcon(TrayIcon::programIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);

    m_signatures.generateSig();
    m_session.flags.setAll();

    m_tray = new TrayIcon(this);
    m_tray->setVisible(false);
    connect(m_tray, &TrayIcon::clicked, this, &TForm2::toggleFromTray);

    m_logFile.open(LogFile::pathBeside(m_configPath));
    createGroups();
    createBottomLine();
    logRaw(QStringLiteral("Vortak by Ostrel"));

    m_session.autoLogin =
        ConfigFile(m_configPath)
            .read(QString::fromLatin1(ProgramSection), QStringLiteral("load"), QStringLiteral("manual"))
        == QLatin1String("auto");

    connect(&m_uptime, &UptimeClock::uptimeChanged, this, [this](const QString& clockText, const QString& dayText) {
        m_uptimeLabel->setText(clockText);
        m_dayLabel->setText(dayText);
    });
    connect(&m_uptime, &UptimeClock::countdownsTick, this, &TForm2::countdownsTick);
    connect(&m_uptime, &UptimeClock::dailyReset, this, &TForm2::dailyReset);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("Timer3"));
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &TForm2::Timer3Timer);
    m_clockTimer->start();
}

TForm2::~TForm2() = default;

// Every group of the window is created here, at the place where it lives. The groups of the later
// subsystems replace these frames with their own group widgets (same geometry, same parent).
void TForm2::createGroups()
{
    m_info = new InfoGroup(*this, this);
    m_info->setGeometry(4, 0, 170, 230);
    m_infoGroup = m_info;
    m_refreshButton = new QPushButton(QStringLiteral("Обновить информацию"), this);
    m_refreshButton->setGeometry(4, 232, 170, 24);
    connect(m_refreshButton, &QPushButton::clicked, m_info, &InfoGroup::refreshInformation);
    m_actionsGroup = groupBox(QStringLiteral("Действия"), QRect(360, 0, 200, 168), this);
    m_missionsGroup = groupBox(QStringLiteral("Движухи"), QRect(360, 170, 200, 86), this);

    m_logGroup = groupBox(QStringLiteral("Логи"), QRect(564, 0, 198, 256), this);
    m_logPanel = new LogPanel(m_logGroup);
    auto* logLayout = new QVBoxLayout(m_logGroup);
    logLayout->setContentsMargins(4, 2, 4, 4);
    logLayout->addWidget(m_logPanel);

    // "Бой с боссами" fills the lower part: the boss queue on its left third, the battle panel
    // "Текущий бой с боссом" on the rest.
    m_bossBattle = new BossBattleGroup(*this, *m_info, this);
    m_bossBattle->setGeometry(4, 258, 758, 318);
    m_battleGroup = m_bossBattle;
    m_currentBattleGroup = &m_bossBattle->currentBattle();
    m_bossBattle->currentBattle().setProfileUrlSource(
        [this] { return ProgramSettings(ConfigFile(m_configPath)).profileUrl(); });
    createFriendActions(m_currentBattleGroup);

    m_inventory = new BossInventoryGroup(*this, *m_info, m_bossBattle->currentBattle().weapons(), this);
    m_inventory->setGeometry(178, 0, 178, 256);
    m_inventoryGroup = m_inventory;
    m_info->setBossParts(m_inventory, m_bossBattle);

    // The clock's countdown step: the profit countdown first, then the battle time.
    connect(this, &TForm2::countdownsTick, m_info, &InfoGroup::countdownTick);
    connect(this, &TForm2::countdownsTick, &m_bossBattle->currentBattle(), &CurrentBattleGroup::countdownTick);
    connect(this, &TForm2::sessionRefreshStep, m_refreshButton, &QPushButton::click);
}

// The untitled group of the battle panel: the three friend mass actions with the progress bars
// that lie over their buttons while a run goes on, and the buttons of the two other windows.
void TForm2::createFriendActions(QWidget* battlePanel)
{
    m_friendActionsGroup = groupBox(QString(), CurrentBattleGroup::friendActionsPlace(), battlePanel);
    static constexpr std::array<const char16_t*, 3> captions{
        u"Прокачать бицуху корешам", u"Отправить подогревы корешам", u"Харкнуть в баланду корешам"};
    static constexpr std::array<const char*, 3> buttonNames{"Button29", "Button30", "Button24"};
    for (size_t i = 0; i < captions.size(); ++i) {
        const QRect place(4, 8 + static_cast<int>(i) * 25, 196, 23);
        auto* button = new QPushButton(QString::fromUtf16(captions[i]), m_friendActionsGroup);
        button->setObjectName(QString::fromLatin1(buttonNames[i]));
        button->setGeometry(place);
        m_friendButtons[i] = button;
        auto* bar = new QProgressBar(m_friendActionsGroup);
        bar->setObjectName(QStringLiteral("ProgressBar") + QString::number(i + 1));
        bar->setGeometry(place.x(), place.y(), place.width(), 23);
        bar->setRange(0, 0);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->hide();
        m_friendBars[i] = bar;
    }
    m_settingsButton = new QPushButton(QStringLiteral("Дополнительные настройки"), m_friendActionsGroup);
    m_settingsButton->setGeometry(4, 83, 196, 23);
    m_attackWindowButton = new QPushButton(QStringLiteral("Дополнительные функции"), m_friendActionsGroup);
    m_attackWindowButton->setGeometry(4, 108, 196, 23);
}

void TForm2::createBottomLine()
{
    m_creditLabel = new CreditLabel(this);
    m_creditLabel->setGeometry(6, 578, 300, 16);
    m_creditLabel->setCredit(QStringLiteral("Vortak by Ostrel"), QUrl());

    m_dayLabel = new QLabel(m_uptime.dayText(), this);
    m_dayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_dayLabel->setGeometry(590, 578, 100, 16);
    m_uptimeLabel = new QLabel(m_uptime.clockText(), this);
    m_uptimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_uptimeLabel->setGeometry(694, 578, 66, 16);
}

void TForm2::setServers(const ServerTable& servers)
{
    m_client.setServers(servers);
}

void TForm2::setCredit(const QString& text, const QString& url)
{
    m_creditLabel->setCredit(text, QUrl(url));
}

QString TForm2::Func(const QStringList& X)
{
    m_client.setServerNumber(m_session.serverNumber);
    return m_client.Func(X);
}

void TForm2::Log(const QString& Str)
{
    appendLine(LogFile::stampedLine(Str));
}

void TForm2::logRaw(const QString& line)
{
    appendLine(line);
}

void TForm2::appendLine(const QString& line)
{
    m_logPanel->appendLine(line);
    m_logFile.append(line);
}

int TForm2::getFriends()
{
    const QString reply = call(QStringLiteral("getFriendRatings"));
    if (reply.isEmpty())
        return 0;
    return m_friends.load(reply);
}

void TForm2::startSession()
{
    m_session.friendCount = getFriends();
    logRaw(SessionStart::friendCountLine(m_session.friendCount));
    m_tray->setHint(SessionStart::trayHint(m_session.versionText, m_session.accountName, m_session.userId));
    for (QProgressBar* bar : m_friendBars)
        bar->setMaximum(m_session.friendCount);
    Q_EMIT sessionRefreshStep();
    Q_EMIT sessionSettingsStep();
}

void TForm2::showAfterLogin()
{
    // Without a notification area an automatic login would leave the program unreachable.
    if (!m_session.autoLogin || !TrayIcon::isAvailable())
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

void TForm2::Timer3Timer()
{
    m_uptime.tick();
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
    m_logFile.close();
    m_tray->setVisible(false);
    event->accept();
    ProcessExit::now(0);
}

} // namespace vortak
