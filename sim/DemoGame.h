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

/// Thread-safe. One player, whatever user id and key the requests carry; the same requests at the
/// same clock readings always give the same replies.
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

    /// The friend list the game hands out: about a hundred ids, in reply order.
    QStringList friendIds() const;

private:
    class State;
    std::unique_ptr<State> m_state;
};

} // namespace vortak::sim
