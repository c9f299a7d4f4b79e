// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api/ServerTable.h"
#include "game/Session.h"
#include "shell/history/HistoryEvent.h"

#include <QString>
#include <QStringList>

namespace vortak
{

class FriendList;

/// A moment of the session that is no history kind of its own: the panel holds a complete refresh,
/// or something the player would rather be told of than read in the log.
enum class SessionEvent {
    InformationRefreshed, ///< every step of "Обновить информацию" ran
    UrgentTasksDone,      ///< the day's urgent tasks are done
    BossQueueEmpty,       ///< the boss queue ran empty while "Атаковать" was on
};

/// What every feature needs from the game session: the game request, the log and the session
/// values. The session implements it; tests and fuzz targets use small ones of their own.
class GameContext
{
public:
    virtual ~GameContext() = default;

    /// X = user id, key, method, then "name=value" fields; the reply or the empty text.
    virtual QString Func(const QStringList& X) = 0;
    /// One time-stamped log line.
    virtual void Log(const QString& Str) = 0;
    /// A log line exactly as given, without the time stamp.
    virtual void logRaw(const QString& line) = 0;
    virtual Session& session() = 0;
    /// An outcome for the history, noted where it happens beside its log line (which stays the
    /// player's text and is never read back). total: only a friend run has one. Kept nowhere by default.
    virtual void noteOutcome(HistoryKind kind, const QString& detail = {}, qint64 amount = 1, qint64 total = 0)
    {
        (void)kind;
        (void)detail;
        (void)amount;
        (void)total;
    }
    /// A moment of the session, noted where it happens. Kept nowhere by default.
    virtual void noteEvent(SessionEvent event) { (void)event; }

    /// Func with the session's user id and key.
    QString call(const QString& method, const QStringList& fields = {})
    {
        QStringList x{session().userId, session().authKey, method};
        x += fields;
        return Func(x);
    }
};

/// The whole session as the friend runs and the attack see it: beside the game request and the log,
/// the config.ini in use, the servers for the workers' own clients and the friend list.
class SessionContext : public GameContext
{
public:
    virtual const QString& configPath() const = 0;
    /// The six game servers and the Referer.
    virtual const ServerTable& servers() const = 0;
    virtual const FriendList& friends() const = 0;
    /// Loads the friend list with getFriendRatings; returns the number of friends loaded (0 and the
    /// list untouched when the request failed).
    virtual int getFriends() = 0;
};

} // namespace vortak
