// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/history/HistoryLock.h"

#include "shell/history/HistorySqlite.h"

#include <QFileInfo>

namespace vortak::history
{

bool isHeldByAnotherProgram(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    Connection db;
    if (db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW) != SQLITE_OK)
        return false;
    // The running program's own commits hold the lock for milliseconds.
    sqlite3_busy_timeout(db.get(), 1000);
    const int code = db.exec("BEGIN IMMEDIATE") & 0xff;
    db.exec("ROLLBACK");
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

} // namespace vortak::history
