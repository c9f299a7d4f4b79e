// SPDX-License-Identifier: GPL-3.0-or-later
// The small deterministic game behind the stand-in server's unscripted methods.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace vortak::sim
{

/// Thread-safe. Each user id is a player of its own (resources, daily limits, missions, bosses,
/// what was done for which friend today, urgent tasks), made fresh at its first request; every
/// player starts alike but for its name, which the id decides. The key is not checked. The same
/// requests at the same clock readings always give the same replies. A player takes a few KiB; the
/// friend lists are shared.
///
/// Pace, so that a new user sees things move within minutes: cigarettes grow in the yard every 20 s
/// (twelve a day), energy comes back 1 per 6 s and a mission step costs 8 to 12, a present grows
/// every 20 s (three meals of up to three a day), the buildings' profit is ready every 5 min, a boss
/// loses health to eight friends every 5 s and a battle lasts 10, 15 or 20 min (simple, cool, epic).
/// The game day turns at midnight Moscow time (21:00 UTC) and resets the daily limits.
class DemoGame final
{
public:
    using Clock = std::function<qint64()>; ///< milliseconds since the epoch

    /// Without a clock the system clock is used.
    explicit DemoGame(Clock clock = {});
    ~DemoGame();
    DemoGame(const DemoGame&) = delete;
    DemoGame& operator=(const DemoGame&) = delete;

    /// The reply body to one game request; the empty text for methods the game does not know.
    /// A request without the user, key, sig and method fields (or whose method field differs from
    /// method) gets "<code>-1</code>".
    QString reply(const QString& method, const QList<QPair<QString, QString>>& fields);

    /// The friend list the game hands out to a player not given another size: a hundred ids, in
    /// reply order.
    QStringList friendIds() const;
    /// The friend list of that user id's player (the same ids as above, as many as it has).
    QStringList friendIds(const QString& userId) const;
    /// That user id's player has count friends instead of a hundred (a friend list of 10,000 for
    /// a benchmark) and starts over at its next request.
    void setFriendCount(const QString& userId, int count);
    /// The user ids seen so far.
    int playerCount() const;

private:
    class State;
    std::unique_ptr<State> m_state;
};

} // namespace vortak::sim
