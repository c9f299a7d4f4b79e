// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandLine.h"
#include "game/Notices.h"
#include "session/Accounts.h"
#include "session/LoginFlow.h"

#include <QObject>
#include <memory>

class QTimer;

namespace vortak
{

namespace sim
{
class SimServer;
}
class GameSession;
class HistoryStore;
class SingleInstance;
class TerminationSignals;

/// The game without anyone at the screen (--headless, a systemd user service): no window and no
/// widget at all. Every box becomes a log line with its safe answer (No, no file), every log line
/// is echoed to standard output for the journal, keys are sealed rather than kept in a keyring
/// nobody can unlock, the login is automatic and a failed one is tried again.
class HeadlessRun final : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryInterval = 10 * 60 * 1000;

    /// Seals the keys of the session's config.ini; game must outlive the run.
    explicit HeadlessRun(GameSession& game, QObject* parent = nullptr);
    ~HeadlessRun() override;

    /// The boxes of the run, as log lines.
    Notices& notices() { return m_notices; }

    /// The start's login: the update check, then the account of the last login; the session starts
    /// after it. While it has not logged in, it tries again every RetryInterval.
    void start(const QString& updateHost);
    bool isLoggedIn() const { return m_loggedIn; }
    QTimer& retryTimer() { return *m_retry; }

private:
    void sealKeys();
    void login();

    GameSession& m_game;
    LoggedNotices m_notices;
    LoginFlow m_flow;
    Accounts m_accounts;
    QTimer* m_retry = nullptr;
    bool m_loggedIn = false;
};

/// vortak-headless: the program's start without windows, on a QCoreApplication.
class HeadlessStart final
{
public:
    HeadlessStart();
    ~HeadlessStart();
    HeadlessStart(const HeadlessStart&) = delete;
    HeadlessStart& operator=(const HeadlessStart&) = delete;

    /// False when the program ends at once (the demo server could not start, or another program
    /// runs for the same config.ini), with endCode().
    bool start(const CommandLine& options);
    int endCode() const { return m_endCode; }

    GameSession& game() { return *m_game; }
    HeadlessRun& headless() { return *m_headless; }
    HistoryStore& history() { return *m_history; }

    /// main() of vortak-headless: the command line, the application object, the start, the loop.
    static int run(int& argc, char** argv);
    /// The application object, the start and the loop, for a command line already read.
    static int runWith(int& argc, char** argv, const CommandLine& options);

private:
    std::unique_ptr<sim::SimServer> m_demoServer;
    std::unique_ptr<TerminationSignals> m_signals;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<GameSession> m_game;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<HeadlessRun> m_headless;
    int m_endCode = 1;
};

} // namespace vortak
