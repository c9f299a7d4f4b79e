// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api/ServerTable.h"
#include "app/CommandLine.h"
#include "app/ProgramStart.h"
#include "game/DisplayBinding.h"
#include "game/Notices.h"
#include "session/Accounts.h"
#include "session/LoginFlow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPair>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace vortak
{

class Game;
class HistorySink;
class HistoryStore;
namespace web
{
class ControlApi;
struct ControlAccount;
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

    /// The boxes of the run as log lines, whatever setNotices set: the answer when no one else gives it.
    Notices& notices() { return m_logged; }
    /// Other boxes for the run and its session (the control page's questions, which fall back on
    /// notices()); nullptr: log lines again. They must outlive the run or be replaced first.
    void setNotices(Notices* notices);

    /// The account this run plays; empty (the start): the last login's.
    void setAccount(const QString& name) { m_account = name; }
    /// The account played: the one set, else the last login's (empty when there is none).
    QString accountName() const;

    /// The start's login: the update check, then login(); the session starts after it.
    void start(const QString& updateHost);
    /// The account's login; while it has not logged in, it tries again every RetryInterval.
    void login();
    bool isLoggedIn() const { return m_loggedIn; }
    /// The last failed login as its box was logged (its first line); empty once logged in.
    const QString& loginFailure() const { return m_failure; }
    QTimer& retryTimer() { return *m_retry; }
    Game& game() { return m_game; }

private:
    Game& m_game;
    LoggedNotices m_logged;
    RelayedNotices m_notices{m_logged};
    DisplayBinding<Notices> m_gameNotices; // the session's boxes while setNotices gives others
    LoginFlow m_flow;
    Accounts m_accounts;
    QString m_account;
    QString m_lastNotice;
    QString m_failure;
    QTimer* m_retry = nullptr;
    bool m_loggedIn = false;
};

/// The accounts of one service (--all-accounts, several --account): each a session of its own with
/// its log file vortak-NAME.log, its lines on standard output after its name, the history shared
/// (its rows kept apart by the account). The logins start loginSpacing apart, the first at once.
class AccountService final : public QObject
{
    Q_OBJECT

public:
    /// history must outlive the service; echo shows each account's lines (after its name).
    AccountService(QString configPath, ServerTable servers, HistorySink& history,
        std::function<void(const QString&)> echo, QObject* parent = nullptr);
    ~AccountService() override;

    /// The file names of the accounts' logs, one each; the first two accounts whose names give one
    /// file, or an empty pair.
    static QPair<QString, QString> logFileClash(const QString& configPath, const QStringList& names);

    /// The log file of an account of this service.
    QString logFileOf(const QString& name) const;
    /// Adds the session of an account (before start()); the log file's failure, if any, in one line.
    /// game: a session made for it with logFileOf (tests give theirs timers they drive), else a new one.
    QString add(const QString& name, const Accounts& accounts, std::unique_ptr<Game> game = {});
    /// The logins, spacingMs apart; the first one now.
    void start(int spacingMs);
    /// Every session ends now: their log files closed, nothing more recorded.
    void end();

    struct Player
    {
        QString name;
        std::unique_ptr<Game> game;
        std::unique_ptr<HeadlessRun> run;
    };
    const std::vector<Player>& players() const { return m_players; }
    QStringList statusLines() const;

private:
    void loginNext();

    QString m_configPath;
    ServerTable m_servers;
    HistorySink& m_history;
    std::function<void(const QString&)> m_echo;
    std::vector<Player> m_players;
    QTimer* m_spacing = nullptr;
    QElapsedTimer m_lastLogin;
    int m_spacingMs = 0;
    size_t m_next = 0;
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

    /// False when the program ends at once (the demo server could not start, another program runs
    /// for the same config.ini: 4, no account to play: 2), with endCode().
    bool start(const CommandLine& options);
    int endCode() const { return m_program.endCode(); }

    Game& game() { return m_program.game(); }
    HeadlessRun& headless() { return *m_headless; }
    /// The accounts of a service of several, or nullptr (one account, headless()).
    AccountService* service() { return m_service.get(); }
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
    int claimedEndCode() const override { return 4; }
    void sayLogFileFailure(const QString& failure) override;
    void close() override;
    KeyStorage keyStorage(const CommandLine& options) const override;
    void showSession(Game& game, const ProgramSettings& settings) override;
    bool finish(Accounts accounts, const ProgramSettings& settings, const CommandLine& options) override;
    void tearDown() override;
    /// The start cannot play: the line on standard error and in the log, the end code 2.
    bool refuse(const QString& line);
    /// --web: refuses an address other than loopback without a stored password, binds, prints the
    /// address and (without a stored one) the password of this start. False when it cannot serve.
    bool startWeb(const CommandLine& options, const ProgramSettings& settings);
    /// --web: the control API over these accounts, each run's questions to its streams.
    void serveAccounts(const QList<web::ControlAccount>& accounts, const QList<HeadlessRun*>& runs);

    LoggedNotices m_startNotices;
    std::unique_ptr<HeadlessRun> m_headless;
    std::unique_ptr<AccountService> m_service;
    // After the service: the API, which answers from its sessions, and its notices go first, and
    // the server before them.
    std::unique_ptr<web::ControlApi> m_api;
    std::vector<std::unique_ptr<Notices>> m_apiNotices;
    std::unique_ptr<web::HttpServer> m_web;
    ProgramStart m_program{*this}; // last: it ends first, the face's parts with it
};

} // namespace vortak
