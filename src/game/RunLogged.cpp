// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/RunLogged.h"

#include "game/GameContext.h"

#include <exception>

namespace vortak
{

// Turns a std::exception thrown by the work into a false result, with a log line in runLogged and
// none in runQuietly; exceptions of other types pass through.
bool runLogged(GameContext& context, const QString& errorText, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::exception&) {
        context.Log(errorText);
        return false;
    }
}

bool runQuietly(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace vortak
