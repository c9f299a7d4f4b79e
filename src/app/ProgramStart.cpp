// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramStart.h"

#include "SimServer.h"
#include "app/AppHistory.h"
#include "app/CommandLine.h"
#include "app/DemoSetup.h"
#include "game/Notices.h"
#include "session/Game.h"
#include "session/ServerSettings.h"
#include "shell/history/HistoryStore.h"
#include "shell/process/ProcessExit.h"
#include "shell/process/SingleInstance.h"
#include "shell/process/TerminationSignals.h"
#include "shell/settings/AppPaths.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/FileWrite.h"
#include "shell/settings/ProgramSettings.h"

#include <utility>

namespace vortak
{

ProgramStart::ProgramStart(StartFace& face)
    : m_face(face)
{ }

ProgramStart::~ProgramStart()
{
    end();
}

bool ProgramStart::start(const CommandLine& options)
{
    m_started = true;
    // A logout or systemctl stop ends the program as closing it does, also during the start: the
    // sealing of the keys and the automatic login's probe come before the message loop.
    m_signals = std::make_unique<TerminationSignals>();
    QObject::connect(m_signals.get(), &TerminationSignals::received, m_signals.get(), [this] { m_face.close(); });
    AppPaths::setConfigPath(options.demo ? AppPaths::demoConfigPath() : options.configOption);
    m_configPath = AppPaths::configPath();
    // Before anything touches the file: a second demo would rewrite the first one's server port.
    m_instance = std::make_unique<SingleInstance>(m_configPath);
    if (!m_instance->claim()) {
        m_face.sayClaimed(m_configPath);
        m_endCode = m_face.claimedEndCode();
        return false;
    }
    if (options.demo) {
        m_demoServer = DemoSetup::startServer();
        if (!m_demoServer)
            return false;
        DemoSetup::writeConfig(m_configPath, *m_demoServer);
    }
    // Debris of saves that a kill interrupted; a minute is far longer than any save takes, so a
    // save that another running instance is making now is left alone.
    removeStaleWriteTemporaries(m_configPath, std::chrono::minutes(1));
    // A key that an older version left readable by everyone is hidden before anything else runs.
    ConfigFile(m_configPath).restrictReadersOfKeys();
    if (const QString reason = ConfigFile(m_configPath).unusableReason(); !reason.isEmpty())
        m_face.startNotices().show(
            QStringLiteral("Ошибка"), ConfigFile::unusableMessage(m_configPath, reason), Notices::Icon::Warning);

    const ProgramSettings settings{ConfigFile(m_configPath)};
    m_game = std::make_unique<Game>(m_configPath);
    m_game->setServers(serverTable(settings));
    if (const QString failure = m_game->logFileFailure(); !failure.isEmpty())
        m_face.sayLogFileFailure(failure);
    m_history = openHistory(*m_game);
    // An end of the process skips every destructor: what is queued is written first, and the file
    // closed, with no write-ahead log left beside it.
    ProcessExit::setFinalStep([history = m_history.get()] { history->close(); });
    m_face.showSession(*m_game, settings);
    // Keys written in clear, by hand or by an older version, in config.ini and in the copy that
    // version kept: sealed before the login reads them, and logged where the face shows the log.
    return m_face.finish(sealedAccounts(*m_game, m_face.keyStorage(options)), settings, options);
}

Accounts ProgramStart::sealedAccounts(Game& game, KeyStorage storage)
{
    Accounts accounts(game.configPath(), storage);
    for (const QString& line : accounts.sealAtStart())
        game.Log(line);
    return accounts;
}

void ProgramStart::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_signals.reset();
    if (m_started)
        m_face.tearDown();
    // The store writes what is queued as it goes; before the session, which its log function uses.
    if (m_history)
        ProcessExit::setFinalStep({}); // this start's, not one that gave up on a running one
    if (m_game)
        m_game->setHistory(nullptr);
    m_history.reset();
    m_game.reset();
    m_instance.reset();
}

void ProgramStart::endNow()
{
    ProcessExit::setFinalStep({});
    if (m_game) {
        m_game->end();
        m_game->setHistory(nullptr);
    }
    m_history.reset();
    ProcessExit::now(0);
}

} // namespace vortak
