// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/GameContext.h"
#include "shell/history/HistoryEvent.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace vortak
{

class GameSession;
class InfoPanel;

/// Turns what the session does into the local history: the outcomes its features note, and after
/// each complete refresh the values of "Основная информация" with the level. Each is stamped with
/// the clock's time and the session's account.
class HistoryRecorder final : public QObject
{
    Q_OBJECT

public:
    /// game and panel (whose values a complete refresh records) must outlive the recorder.
    HistoryRecorder(GameSession& game, const InfoPanel& panel);

    /// Where the history goes; nullptr (the start) records nothing. The sink must outlive the
    /// recorder or be replaced first.
    void setHistory(HistorySink* sink) { m_sink = sink; }
    HistorySink* history() const { return m_sink; }

    /// An outcome a feature noted (GameContext::noteOutcome). An urgent task is kept once a game day.
    void note(HistoryKind kind, const QString& detail, qint64 amount, qint64 total);
    /// A moment a feature noted (GameContext::noteEvent): a complete refresh records the panel.
    void noteEvent(SessionEvent event);

private:
    void recordRefresh();

    GameSession& m_game;
    const InfoPanel& m_panel;
    HistorySink* m_sink = nullptr;
    QSet<QString> m_tasksDone; ///< the urgent tasks recorded since the game's daily reset
};

} // namespace vortak
