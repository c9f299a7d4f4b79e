// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/Game.h"

#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"

namespace vortak
{

Game::Game(QString configPath, std::unique_ptr<Ticker> autoExecutionTicker, std::unique_ptr<Ticker> walkTicker,
    QObject* parent)
    : Game(std::move(configPath), QString(), std::move(autoExecutionTicker), std::move(walkTicker), parent)
{ }

// Members are built in the order the header declares them, not the order written here: m_bosses
// must stay declared before m_refresh, which takes m_bosses.watch() while being built. m_history
// is handed m_information before that panel exists, so its constructor may keep the reference but
// not use it.
Game::Game(QString configPath, const QString& logPath, std::unique_ptr<Ticker> autoExecutionTicker,
    std::unique_ptr<Ticker> walkTicker, QObject* parent)
    : GameSession(std::move(configPath), logPath, parent)
    , m_history(*this, m_information)
    , m_actions(*this, m_information)
    , m_urgentTasks(
          *this, *this, [this] { return friends().id(session().friendCount); }, GameSession::configPath())
    , m_autoExecution(*this, static_cast<RoutineActions&>(*this), std::move(autoExecutionTicker))
    , m_walk(*this, m_information, std::move(walkTicker))
    , m_bosses(*this)
    , m_refresh(*this, *this, m_bosses.watch())
    , m_loggedNotices([this](const QString& line) { Log(line); })
    , m_choices([this](const QString& line) { Log(line); })
    , m_attack(*this)
    , m_friendRuns(*this)
{
    // The clock's second: the profit countdown first, then the battle time.
    UptimeClock& clock = uptimeClock();
    // Qt calls the slots of one signal in the order they were connected, so swapping this line
    // with the next would swap the two countdowns.
    connect(&clock, &UptimeClock::countdownsTick, this, [this] { m_information.countdownTick(); });
    connect(&clock, &UptimeClock::countdownsTick, &m_bosses, &BossBattle::countdownTick);
    connect(&clock, &UptimeClock::dailyReset, this, &Game::dailyReset);
    connect(&m_bosses, &BossBattle::refreshRequested, this, &Game::refreshInformation);
    connect(&m_bosses, &BossBattle::keyBought, this, [this] { m_refresh.refreshAfterKeyBought(); });
}

Game::~Game() = default;

void Game::noteOutcome(HistoryKind kind, const QString& detail, qint64 amount, qint64 total)
{
    m_history.note(kind, detail, amount, total);
}

void Game::noteEvent(SessionEvent event)
{
    // Recorded before the signal goes out, so a directly connected listener runs after the history
    // has been told.
    m_history.noteEvent(event);
    Q_EMIT eventNoted(event);
}

void Game::startSession()
{
    loadFriendsAtStart();
    refreshInformation();
    sessionSettingsStep();
}

// Either part may be absent. The caption is dropped while no window is bound, but the values reach
// the panel regardless, so a session without windows still has them.
void Game::showPlayerInfo(const PlayerInfo& info)
{
    if (info.windowCaption && m_window)
        m_window->showWindowCaption(*info.windowCaption);
    if (info.values)
        m_information.showValues(*info.values);
}

void Game::showBossInventory(const BossInventory& inventory)
{
    if (m_window)
        m_window->showBossInventory(inventory);
}

void Game::showProfitCountdown(const QString& text)
{
    m_information.setValue(InfoCaption::ProfitCountdown, text);
}

bool Game::replaceBossQueue(const QString& path, QString* errorText)
{
    return m_bosses.queue().load(path, errorText);
}

// Made anew for each call, so it works with the dialog bound at that moment; m_choices stands in
// while none is bound.
WindowSettings Game::settings()
{
    return {ConfigFile(configPath()), *this, m_dialog ? *m_dialog : m_choices, m_autostart};
}

void Game::saveConfig(Notices& notices)
{
    WindowSettings windowSettings = settings();
    SaveFailure failure;
    if (windowSettings.saveConfig(session().accountName, &failure)) {
        notices.show(QStringLiteral("Информация"), QStringLiteral("Настройки сохранены"), Notices::Icon::Information);
        return;
    }
    // The box shows this text with its line breaks. QString::replace changes the string in place,
    // hence the copy for the log, where "a\nb" becomes "a b".
    const QString failed = windowSettings.saveFailureText(failure);
    // The box is gone once closed; the log keeps what failed and why.
    Log(QStringLiteral("Ошибка сохранения настроек. ") + QString(failed).replace(u'\n', u' '));
    notices.show(
        QStringLiteral("Ошибка"), QStringLiteral("Ошибка сохранения настроек\n") + failed, Notices::Icon::Error);
}

void Game::loadConfig()
{
    // An empty text means success and shows nothing. A failure goes through notices(), so it ends
    // up in the log when no box is bound.
    const QString error = settings().loadConfig(session().accountName, session().autoLogin);
    if (!error.isEmpty())
        notices().show(QStringLiteral("Ошибка"),
            QStringLiteral("Не удалось применить сохранённые настройки:\n") + error, Notices::Icon::Warning);
}

void Game::sessionSettingsStep()
{
    const AccountSettings account(ConfigFile(configPath()), session().accountName);
    // Only the exact text "1" loads the settings; a missing value or "true" leaves the session as
    // it is.
    if (account.value(AccountKey::SaveLoadSettings) == QLatin1String("1"))
        loadConfig();
}

void Game::dailyReset()
{
    // Lines from the reload go to the session log rather than to notices(), so they open no box.
    settings().reloadBossListDaily([this](const QString& line) { Log(line); });
}

} // namespace vortak
