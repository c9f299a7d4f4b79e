// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/AccountStatus.h"
#include "web/LogRing.h"
#include "web/StreamNotices.h"
#include "web/WebTypes.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace vortak
{
class Game;
class Notices;
} // namespace vortak

namespace vortak::web
{

/// One account the API serves: its section name in config.ini, its session and, where the service
/// knows them, whether it is logged in and why its last login failed (else setLoginState's).
struct ControlAccount
{
    QString name;
    Game* game = nullptr;
    std::function<bool()> loggedIn;
    std::function<QString()> loginFailure;
};

/// An action the API starts, as GET /api/actions lists it.
struct ActionEntry
{
    QByteArray id;
    QString caption;
};

/// The control API's calls over the accounts' sessions: each reads or drives the very objects the
/// window binds its widgets to, so that the stored settings, the log and the history behave as
/// after a click. It keeps each account's last log lines numbered for the log call and the stream,
/// and sends the stream each account's state when it changes, at most once a second.
class ControlApi final : public QObject, public Handler
{
    Q_OBJECT

public:
    static constexpr int StateInterval = 1000;  ///< ms between two state events of one account
    static constexpr int DefaultLogLines = 200; ///< the log call without since
    static constexpr int MaxLogLines = 1000;    ///< the most lines of one reply

    /// historyPath: the history file of the service's config.ini; logLines: the most lines kept of
    /// each account (LogRing). Every game must outlive the API. Created with the sessions, before
    /// their logins, its rings hold each account's log from its first line.
    ControlApi(const QList<ControlAccount>& accounts, QString historyPath, int logLines = LogRing::DefaultLines,
        QObject* parent = nullptr);
    ~ControlApi() override;

    /// The open streams (the server, which is made with this handler); nullptr: none, as at the
    /// start. It must outlive the API or be replaced first.
    void setEvents(EventSink* events) { m_relay.target = events; }

    Response handle(const Request& request) override;

    /// What the service knows of an account's login (false and no failure until it says).
    void setLoginState(const QString& name, bool loggedIn, const QString& failure = {});
    /// The questions put to the stream (POST /api/questions/{id} answers them).
    Questions& questions() { return m_questions; }
    /// The account's boxes: its questions to the stream while one is open, else fallback's answer.
    /// Null for an account the API does not serve.
    std::unique_ptr<Notices> noticesFor(const QString& name, Notices& fallback);

    /// The JSON of one account, as GET /api/accounts lists it and the state event carries it.
    static QJsonObject accountJson(const AccountStatus& status);
    /// The actions POST /api/accounts/{name}/actions/{id} starts: the daily ones, the friend runs,
    /// then a key purchase for each row of the window's boss inventory ("buy-key-N", N the boss).
    static QList<ActionEntry> actionList();

private:
    struct Account;
    Account* find(const QString& name) const;
    AccountStatus statusOf(const Account& account) const;
    Response accountsReply() const;
    Response accountReply(const Account& account) const;
    Response logReply(const Account& account, const QByteArray& query) const;
    Response switchesReply(const Account& account) const;
    Response setSwitches(Account& account, const QByteArray& body);
    Response startAction(Account& account, const QByteArray& id);
    Response queueReply(const Account& account) const;
    Response addToQueue(Account& account, const QByteArray& body);
    Response removeFromQueue(Account& account, const QByteArray& body);
    Response historyReply(const Account& account, const QByteArray& query) const;
    Response answerQuestion(const QByteArray& id, const QByteArray& body);
    void lineLogged(Account& account, const QString& line);
    void stateChanged(Account& account);
    void sendState(Account& account);

    struct Relay final : EventSink
    {
        void publish(const QByteArray& event, const QByteArray& jsonData) override
        {
            if (target)
                target->publish(event, jsonData);
        }
        int streamCount() const override { return target ? target->streamCount() : 0; }
        EventSink* target = nullptr;
    };

    Relay m_relay;
    EventSink& m_events = m_relay;
    QString m_historyPath;
    Questions m_questions;
    std::vector<std::unique_ptr<Account>> m_accounts;
};

} // namespace vortak::web
