// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/Accounts.h"

#include <QString>
#include <memory>

namespace vortak
{

namespace sim
{
class SimServer;
}
struct CommandLine;
class Game;
class HistoryStore;
class Notices;
class ProgramSettings;
class SingleInstance;
class TerminationSignals;

/// What a start adds to the sequence that every start shares: the windows, or the lines of a
/// program that nobody watches.
class StartFace
{
public:
    virtual ~StartFace() = default;

    /// The boxes of the start before the session's log exists (a config.ini that cannot be used).
    virtual Notices& startNotices() = 0;
    /// Another program runs for the same config.ini and was asked to show itself.
    virtual void sayClaimed(const QString& configPath) = 0;
    /// The exit code of that start: 0 where it raised a window, which is all it was asked for.
    virtual int claimedEndCode() const { return 0; }
    /// vortak.log cannot be written; failure names the file.
    virtual void sayLogFileFailure(const QString& failure) = 0;
    /// SIGTERM or SIGINT: the program ends as closing it does.
    virtual void close() = 0;
    /// Where the accounts' keys are kept.
    virtual KeyStorage keyStorage(const CommandLine& options) const = 0;
    /// The session is there with its history: what shows its log comes now, before the keys' lines.
    virtual void showSession(Game& game, const ProgramSettings& settings) = 0;
    /// The face's own start, with the accounts whose keys are sealed; false ends the program.
    virtual bool finish(Accounts accounts, const ProgramSettings& settings, const CommandLine& options) = 0;
    /// The program ends: what the face made of the session goes, before the session.
    virtual void tearDown() = 0;
};

/// The program's start without any window: the config file in use and its claim, the demo's
/// stand-in server, the debris of interrupted saves, the keys' readers, the session with its servers
/// and history, the keys sealed, and the final step of a process that ends without destructors. The
/// face adds what is its own; end() takes it all down in the opposite order.
class ProgramStart final
{
public:
    /// face must outlive the start, or call end() before it goes.
    explicit ProgramStart(StartFace& face);
    ~ProgramStart();
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    /// False when the program ends at once (another program runs for the same config.ini, the demo
    /// server could not start, or the face's finish said so), with endCode().
    bool start(const CommandLine& options);
    int endCode() const { return m_endCode; }
    /// The code of an end that the face's finish chose.
    void setEndCode(int code) { m_endCode = code; }
    /// The face's teardown, the history, the session, the claim; a second call does nothing.
    void end();
    /// Ends the process at once with the history closed, not only written: the session records on
    /// this thread, which is here now.
    void endNow();

    const QString& configPath() const { return m_configPath; }
    Game& game() { return *m_game; }
    bool hasGame() const { return m_game != nullptr; }
    HistoryStore& history() { return *m_history; }
    SingleInstance& instance() { return *m_instance; }
    /// The demo's stand-in server, or nullptr.
    sim::SimServer* demoServer() { return m_demoServer.get(); }

    /// The accounts of the session's config.ini with every key that stood in clear sealed; each
    /// sealing is a line of the session's log.
    static Accounts sealedAccounts(Game& game, KeyStorage storage);

private:
    StartFace& m_face;
    std::unique_ptr<sim::SimServer> m_demoServer; // first: it outlives every other part
    QString m_configPath;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<Game> m_game;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<TerminationSignals> m_signals;
    int m_endCode = 1;
    bool m_started = false;
    bool m_ended = false;
};

} // namespace vortak
