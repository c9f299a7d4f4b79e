// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionStart.h"

#include "shell/settings/AppPaths.h"

namespace vortak
{

// Both texts are built purely from the arguments, so nothing is kept between calls. An account
// "Ann" with id 7 ends the tray hint as "Ann id7".
QString SessionStart::friendCountLine(int friendCount)
{
    return QStringLiteral("Из друзей ") + QString::number(friendCount) + QStringLiteral(" человек играют в Тюрягу");
}

QString SessionStart::trayHint(const QString& versionText, const QString& accountName, const QString& userId)
{
    return AppPaths::programCaption() + QLatin1Char('\r') + QStringLiteral("Версия: ") + versionText + QLatin1Char('\r')
        + accountName + QStringLiteral(" id") + userId;
}

} // namespace vortak
