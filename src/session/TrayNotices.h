// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/GameContext.h"

#include <QString>
#include <optional>

/// The two moments a player would rather be told of than read in the log: the boss queue ran empty
/// and the day's urgent tasks are done. The notice says what the log line says.
namespace vortak::TrayNotices
{
/// The notice for a moment the session noted, or nullopt.
std::optional<QString> forEvent(SessionEvent event);
} // namespace vortak::TrayNotices
