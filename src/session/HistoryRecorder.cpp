// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HistoryRecorder.h"

#include "session/GameSession.h"
#include "session/InfoPanel.h"
#include "session/PlayerInfo.h"
#include "shell/time/Clock.h"

namespace vortak
{

// Passes outcomes and panel values to the history sink, doing nothing while no sink is set.
// Features call note for a single outcome and noteEvent for a moment in the session, of which a
// complete refresh is the one recorded. The names of finished urgent tasks are remembered until
// the clock's daily reset, so repeats are dropped.
HistoryRecorder::HistoryRecorder(GameSession& game, const InfoPanel& panel)
    : m_game(game)
    , m_panel(panel)
{
    connect(&game.uptimeClock(), &UptimeClock::dailyReset, this, [this] { m_tasksDone.clear(); });
}

void HistoryRecorder::note(HistoryKind kind, const QString& detail, qint64 amount, qint64 total)
{
    // Leaves before the task set is touched, so a task shown as done without a sink can still be
    // recorded once one is set.
    if (!m_sink)
        return;
    // A manual "Выполнить срочняки" shows the done tasks again at every click.
    if (kind == HistoryKind::UrgentTask) {
        if (m_tasksDone.contains(detail))
            return;
        m_tasksDone.insert(detail);
    }
    m_sink->record(HistoryEvent{Clock::instance().now(), m_game.session().accountName, kind, amount, total, detail});
}

void HistoryRecorder::noteEvent(SessionEvent event)
{
    // The sink is tested here because recordRefresh uses it unchecked.
    if (m_sink && event == SessionEvent::InformationRefreshed)
        recordRefresh();
}

void HistoryRecorder::recordRefresh()
{
    // Read once, so the values of one refresh share the same time and can be matched up later.
    const QDateTime now = Clock::instance().now();
    const QString account = m_game.session().accountName;
    const InfoPanel& panel = m_panel;
    for (const PlayerInfo::Row& row : PlayerInfo::rows()) {
        const QString caption = QString::fromUtf16(row.caption);
        m_sink->record(HistoryValue{now, account, caption, panel.value(caption)});
    }
    // The level comes from the session and not from the panel's rows, so it is added apart.
    m_sink->record(HistoryValue{now, account, QStringLiteral("Уровень"), QString::number(m_game.session().level)});
}

} // namespace vortak
