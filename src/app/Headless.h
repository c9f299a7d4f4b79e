// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandLine.h"
#include "app/ProgramStart.h"
#include "game/Notices.h"
#include "session/Accounts.h"
#include "session/LoginFlow.h"

#include <QObject>
#include <memory>

class QTimer;

namespace vortak
{

class Game;
class HistoryStore;
namespace web
{
class Handler;
class HttpServer;
} // namespace web

/// The game without anyone at the screen (--headless, a systemd user service): no window and no
/// widget at all. Every box becomes a log line with its safe answer (No, no file), the login is
/// automatic and a failed one is tried again.
class HeadlessRun final : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryInterval = 10 * 60 * 1000;

    /// accounts: those of the session's config.ini (ProgramStart::sealedAccounts); game must outlive
    /// the run.
    HeadlessRun(Game& game, Accounts accounts, QObject* parent = nullptr);
    ~HeadlessRun() override;

    /// The boxes of the run, as log lines.
    Notices& notices() { return m_notices; }

    /// The start's login: the update check, then the account of the last login; the session starts
    /// after it. While it has not logged in, it tries again every RetryInterval.
    void start(const QString& updateHost);
    bool isLoggedIn() const { return m_loggedIn; }
    QTimer& retryTimer() { return *m_retry; }

private:
    void login();

    Game& m_game;
    LoggedNotices m_notices;
    LoginFlow m_flow;
    Accounts m_accounts;
    QTimer* m_retry = nullptr;
    bool m_loggedIn = false;
};

/// vortak-headless: the program's start without windows, on a QCoreApplication. Its face: every
/// log line echoed to standard output for the journal, keys sealed rather than kept in a keyring
/// nobody can unlock, a signal's end with the history closed.
class HeadlessStart final : private StartFace
{
public:
    HeadlessStart();
    ~HeadlessStart() override;
    HeadlessStart(const HeadlessStart&) = delete;
    HeadlessStart& operator=(const HeadlessStart&) = delete;

    /// False when the program ends at once (the demo server could not start, or another program
    /// runs for the same config.ini), with endCode().
    bool start(const CommandLine& options);
    int endCode() const { return m_program.endCode(); }

    Game& game() { return m_program.game(); }
    HeadlessRun& headless() { return *m_headless; }
    HistoryStore& history() { return m_program.history(); }

    /// main() of vortak-headless: the command line, the application object, the start, the loop.
    static int run(int& argc, char** argv);
    /// The application object, the start and the loop, for a command line already read.
    static int runWith(int& argc, char** argv, const CommandLine& options);
    /// --set-web-password: the page's password asked and its hash stored in the config.ini in use.
    static int setWebPassword(int& argc, char** argv, const CommandLine& options);

    /// The control page's server while --web is given, else null.
    web::HttpServer* webServer() { return m_web.get(); }

private:
    // StartFace
    Notices& startNotices() override { return m_startNotices; }
    void sayClaimed(const QString& configPath) override;
    void sayLogFileFailure(const QString& failure) override;
    void close() override { m_program.endNow(); }
    KeyStorage keyStorage(const CommandLine& options) const override;
    void showSession(Game& game, const ProgramSettings& settings) override;
    bool finish(Accounts accounts, const ProgramSettings& settings, const CommandLine& options) override;
    void tearDown() override;
    /// --web: refuses an address other than loopback without a stored password, binds, prints the
    /// address and (without a stored one) the password of this start. False when it cannot serve.
    bool startWeb(const CommandLine& options, const ProgramSettings& settings);

    LoggedNotices m_startNotices;
    std::unique_ptr<HeadlessRun> m_headless;
    std::unique_ptr<web::Handler> m_webHandler;
    std::unique_ptr<web::HttpServer> m_web;
    ProgramStart m_program{*this}; // last: it ends first, the face's parts with it
};

} // namespace vortak
