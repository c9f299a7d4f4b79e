// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace vortak
{

/// The six daily flags: true at start and after each daily reset, cleared by their actions.
struct DailyFlags
{
    bool presents = true;
    bool shave = true;
    bool toiletPaper = true;
    bool cigarettes = true;
    bool freeCards = true;
    bool urgentTasks = true;

    void setAll() { *this = DailyFlags{}; }
};

/// Values fixed by the login and read everywhere; written only by their owners.
struct Session
{
    QString accountName;
    QString userId;
    QString authKey;      ///< never logged or shown
    int serverNumber = 1; ///< 1..6
    int friendCount = 0;
    int level = 0;       ///< 0 until the first player refresh
    int maxAttacks = 0;  ///< largest attack count offered by the attack window
    QString versionText; ///< the program's four-number version
    DailyFlags flags;
    bool autoLogin = false;
};

} // namespace vortak
