// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/GameRun.h"

#include "session/GameSession.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"

namespace vortak
{

// Joins the feature objects of one game session and routes events between them. Clock ticks go to
// the information panel and the battle, refresh requests from the session and the battle lead to
// refreshInformation, and the settings step loads the account's saved settings. Settings pass
// between the config file, this object and a dialog display. Without a window, notices and dialog
// choices fall back to objects held here that write to the session's log.
GameRun::GameRun(
    GameSession& game, std::unique_ptr<Ticker> autoExecutionTicker, std::unique_ptr<Ticker> walkTicker, QObject* parent)
    : QObject(parent)
    , m_game(game)
    , m_actions(game, m_information)
    , m_urgentTasks(
          game, *this, [&game] { return game.friends().id(game.session().friendCount); }, game.configPath())
    , m_autoExecution(game, static_cast<RoutineActions&>(*this), std::move(autoExecutionTicker))
    , m_walk(game, m_information, std::move(walkTicker))
    , m_bosses(game)
    , m_refresh(game, *this, m_bosses.watch())
    , m_loggedNotices([&game](const QString& line) { game.Log(line); })
    , m_choices([&game](const QString& line) { game.Log(line); })
    , m_attack(game)
    , m_friendRuns(game)
{
    // The clock's second: the profit countdown first, then the battle time.
    UptimeClock& clock = game.uptimeClock();
    // Qt calls directly connected slots in the order of connection, so swapping this line with the
    // next would swap the two updates within a second.
    connect(&clock, &UptimeClock::countdownsTick, this, [this] { m_information.countdownTick(); });
    connect(&clock, &UptimeClock::countdownsTick, &m_bosses, &BossBattle::countdownTick);
    connect(&clock, &UptimeClock::dailyReset, this, &GameRun::dailyReset);
    connect(&game, &GameSession::refreshStep, this, &GameRun::refreshInformation);
    connect(&game, &GameSession::settingsStep, this, &GameRun::sessionSettingsStep);
    connect(&m_bosses, &BossBattle::refreshRequested, this, &GameRun::refreshInformation);
    connect(&m_bosses, &BossBattle::keyBought, this, [this] { m_refresh.refreshAfterKeyBought(); });
}

GameRun::~GameRun() = default;

void GameRun::showPlayerInfo(const PlayerInfo& info)
{
    // Either part of info may be absent. A caption without a window is dropped, while the values
    // are stored in the panel even then.
    if (info.windowCaption && m_window)
        m_window->showWindowCaption(*info.windowCaption);
    if (info.values)
        m_information.showValues(*info.values);
}

void GameRun::showBossInventory(const BossInventory& inventory)
{
    if (m_window)
        m_window->showBossInventory(inventory);
}

void GameRun::showProfitCountdown(const QString& text)
{
    m_information.setValue(InfoCaption::ProfitCountdown, text);
}

void GameRun::setNotices(Notices* notices)
{
    // Null brings back the logging notices, so the pointer stays usable: loadConfig calls it
    // without a check.
    m_notices = notices ? notices : &m_loggedNotices;
}

void GameRun::setSettingsDialog(SettingsDialogDisplay* dialog)
{
    // Null brings back the logging display here too, because settings() dereferences m_dialog
    // without a check.
    m_dialog = dialog ? dialog : &m_choices;
}

bool GameRun::replaceBossQueue(const QString& path, QString* errorText)
{
    return m_bosses.queue().load(path, errorText);
}

WindowSettings GameRun::settings()
{
    // Built anew at each call, so a dialog or autostart set since the last call is used by the
    // next load or save.
    return {ConfigFile(m_game.configPath()), *this, *m_dialog, m_autostart};
}

void GameRun::saveConfig(Notices& notices)
{
    WindowSettings windowSettings = settings();
    SaveFailure failure;
    // The failure is filled by the same object that words it below, so both calls must use this
    // one windowSettings.
    if (windowSettings.saveConfig(m_game.session().accountName, &failure)) {
        notices.show(QStringLiteral("Информация"), QStringLiteral("Настройки сохранены"), Notices::Icon::Information);
        return;
    }
    // The text may hold line breaks: the box keeps them, while the log gets a copy with spaces,
    // "a\nb" becoming "a b" on one log line.
    const QString failed = windowSettings.saveFailureText(failure);
    // The box is gone once closed; the log keeps what failed and why.
    m_game.Log(QStringLiteral("Ошибка сохранения настроек. ") + QString(failed).replace(u'\n', u' '));
    notices.show(
        QStringLiteral("Ошибка"), QStringLiteral("Ошибка сохранения настроек\n") + failed, Notices::Icon::Error);
}

void GameRun::loadConfig()
{
    const QString error = settings().loadConfig(m_game.session().accountName, m_game.session().autoLogin);
    if (!error.isEmpty())
        m_notices->show(QStringLiteral("Ошибка"),
            QStringLiteral("Не удалось применить сохранённые настройки:\n") + error, Notices::Icon::Warning);
}

void GameRun::sessionSettingsStep()
{
    // The choice is kept per account, so the session's account name must be set before this step.
    // Only the exact text "1" loads the settings; another value leaves them as they are.
    const AccountSettings account(ConfigFile(m_game.configPath()), m_game.session().accountName);
    if (account.value(AccountKey::SaveLoadSettings) == QLatin1String("1"))
        loadConfig();
}

void GameRun::dailyReset()
{
    settings().reloadBossListDaily([this](const QString& line) { m_game.Log(line); });
}

} // namespace vortak
