// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/Session.h"

#include <QObject>
#include <QString>

namespace vortak
{

/// The main window's one-second clock without its widgets: the uptime and day count, a signal at
/// which the profit and battle countdowns take their second, and the daily reset at 3:30:00.
class UptimeClock final : public QObject
{
    Q_OBJECT

public:
    /// flags are set again by the daily reset; they must outlive the clock.
    explicit UptimeClock(DailyFlags& flags, QObject* parent = nullptr);

    const QString& clockText() const { return m_clockText; }
    const QString& dayText() const { return m_dayText; }

    /// One second: the uptime (IncDay at midnight), countdownsTick(), then the daily reset when the
    /// local time reads exactly 3:30:00.
    void tick();
    /// Advances the day count by one, 255 wrapping to 0.
    void IncDay();

    /// The day count text for a count: the number and its word (" день", " дня", " дней").
    static QString dayCountText(int count);
    /// The local time of the daily reset.
    static constexpr auto ResetTime = "3:30:00";

Q_SIGNALS:
    void uptimeChanged(const QString& clockText, const QString& dayText);
    /// Right after the uptime: the profit countdown connects first, then the battle countdown.
    void countdownsTick();
    /// After the six daily flags were set again; the boss-list reload hangs here.
    void dailyReset();

private:
    DailyFlags& m_flags;
    QString m_clockText = QStringLiteral("0:00:00");
    QString m_dayText = QStringLiteral("0 дней");
};

} // namespace vortak
