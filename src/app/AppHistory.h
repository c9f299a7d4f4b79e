// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace vortak
{

struct CommandLine;
class Game;
class HistoryStore;

/// The history of the session's config file, which the session records into from now on. The
/// store's lines (a damaged file moved aside) go to the session's log. The session must stop
/// recording (setHistory(nullptr)) before the store goes; the store's end writes what is queued.
std::unique_ptr<HistoryStore> openHistory(Game& game);

/// vortak --stats: the per-day table of a config file's history on standard output, read-only and
/// beside a program that may be running on the same config file: it claims nothing, needs no
/// display and makes no window. Returns the exit code: 0 (also when there is no history yet), 2 for
/// an account the history does not know (the known ones are listed), 1 when another program holds
/// the file so that it cannot even be read. While one holds it against writes only, the table is
/// printed with a line that newer figures wait.
int printHistoryStats(int& argc, char** argv, const CommandLine& options);

} // namespace vortak
