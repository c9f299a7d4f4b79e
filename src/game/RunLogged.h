// SPDX-License-Identifier: GPL-3.0-or-later
// The one way a handler reports its failure: every click and timer tick catches the failures of its
// own work and logs its own Russian error text, so that nothing escapes into the event loop.
#pragma once

#include <QString>
#include <functional>

namespace vortak
{

class GameContext;

/// Runs work; a std::exception it throws (ParseError included) ends it and logs errorText.
/// Returns true when work ran through.
bool runLogged(GameContext& context, const QString& errorText, const std::function<void()>& work);

/// Runs work; a std::exception it throws ends it without a log line, for the actions whose failure
/// is dropped without a word (a toggle, a purchase the player sees not happen). Returns true when
/// work ran through.
bool runQuietly(const std::function<void()>& work);

} // namespace vortak
