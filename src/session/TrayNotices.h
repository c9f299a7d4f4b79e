// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

/// The two events a player would rather be told of than read in the log: the boss queue ran empty
/// and the day's urgent tasks are done. The log line that reports one is the notice's text.
namespace vortak::TrayNotices
{
/// The notice for a log line as the panel shows it ("[H:MM:SS] " and the text), or nullopt.
std::optional<QString> forLogLine(const QString& line);
} // namespace vortak::TrayNotices
