// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/history/HistoryEvent.h"

#include <QString>
#include <optional>

namespace vortak
{

/// What one log line tells the history: an event without its time and account.
struct HistoryLine
{
    HistoryKind kind = HistoryKind::Cigarettes;
    qint64 amount = 1;
    qint64 total = 0;
    QString detail;

    bool operator==(const HistoryLine&) const = default;
};

/// The outcomes that their log lines tell in full. The battles, hits, weapons, buffs, duels and
/// mission steps come from the features themselves (GameContext::noteOutcome), so their lines give
/// nothing here.
namespace HistoryLines
{
/// The event of one log line's text, without its "[H:MM:SS] " stamp; nullopt for a line that is
/// no outcome. An urgent task comes with every line that shows it done: the recorder keeps one a day.
std::optional<HistoryLine> forText(const QString& text);
/// The text of a stamped line as the panel shows it; nullopt for a line without the stamp.
std::optional<QString> unstamped(const QString& line);
} // namespace HistoryLines

} // namespace vortak
