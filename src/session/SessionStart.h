// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vortak
{

/// The texts with which the main window greets a session after the login.
class SessionStart final
{
public:
    /// The log line written without a time stamp.
    static QString friendCountLine(int friendCount);
    /// The tray hint: three lines joined by a carriage return.
    static QString trayHint(const QString& versionText, const QString& accountName, const QString& userId);
};

} // namespace vortak
