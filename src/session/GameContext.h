// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/Session.h"

#include <QString>
#include <QStringList>

namespace vortak
{

/// What every group of the main window needs from it: the game request, the log and the session.
/// The main window implements it; tests use a small one over the stand-in server.
class GameContext
{
public:
    virtual ~GameContext() = default;

    /// X = user id, key, method, then "name=value" fields; the reply or the empty text.
    virtual QString Func(const QStringList& X) = 0;
    /// One time-stamped log line.
    virtual void Log(const QString& Str) = 0;
    /// A log line exactly as given, without the time stamp.
    virtual void logRaw(const QString& line) = 0;
    virtual Session& session() = 0;

    /// Func with the session's user id and key.
    QString call(const QString& method, const QStringList& fields = {})
    {
        QStringList x{session().userId, session().authKey, method};
        x += fields;
        return Func(x);
    }
};

} // namespace vortak
