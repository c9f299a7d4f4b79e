// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HistoryRecorder.h"

#include "session/GameRun.h"
#include "session/GameSession.h"
#include "session/PlayerInfo.h"
#include "shell/time/Clock.h"

namespace vortak
{

namespace
{
// InfoRefresh logs it only when every step of the refresh ran: the panel then holds the new values.
const QString RefreshDone = QStringLiteral("Информация обновлена");
} // namespace

HistoryRecorder::HistoryRecorder(GameSession& game)
    : QObject(&game)
    , m_game(game)
{
    connect(&game, &GameSession::lineLogged, this, &HistoryRecorder::recordLine);
    connect(&game.uptimeClock(), &UptimeClock::dailyReset, this, [this] { m_tasksDone.clear(); });
}

void HistoryRecorder::note(HistoryKind kind, const QString& detail, qint64 amount)
{
    record({kind, amount, 0, detail});
}

void HistoryRecorder::recordLine(const QString& line)
{
    if (!m_sink)
        return;
    const std::optional<QString> text = HistoryLines::unstamped(line);
    if (!text)
        return;
    if (*text == RefreshDone)
        recordRefresh();
    else if (const std::optional<HistoryLine> outcome = HistoryLines::forText(*text))
        record(*outcome);
}

void HistoryRecorder::record(const HistoryLine& line)
{
    if (!m_sink)
        return;
    // A manual "Выполнить срочняки" logs the done tasks again at every click.
    if (line.kind == HistoryKind::UrgentTask) {
        if (m_tasksDone.contains(line.detail))
            return;
        m_tasksDone.insert(line.detail);
    }
    m_sink->record(HistoryEvent{
        Clock::instance().now(), m_game.session().accountName, line.kind, line.amount, line.total, line.detail});
}

void HistoryRecorder::recordRefresh()
{
    const QDateTime now = Clock::instance().now();
    const QString account = m_game.session().accountName;
    const InfoPanel& panel = m_game.run().information();
    for (const PlayerInfo::Row& row : PlayerInfo::rows()) {
        const QString caption = QString::fromUtf16(row.caption);
        m_sink->record(HistoryValue{now, account, caption, panel.value(caption)});
    }
    m_sink->record(HistoryValue{now, account, QStringLiteral("Уровень"), QString::number(m_game.session().level)});
}

} // namespace vortak
