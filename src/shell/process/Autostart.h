// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/settings/FileWrite.h"

#include <QString>
#include <QStringList>

/// The per-user autostart entry "Vortak by Ostrel" whose content is the executable's full path.
namespace vortak::Autostart
{
bool isEnabled();
/// Where the entry is: the desktop file, or the registry value.
QString entryLocation();
/// Creates or refreshes the entry that starts executablePath with arguments (a --config of the
/// running program, so that the same account's file starts). False, with the reason, when it cannot
/// be written.
bool enable(const QString& executablePath, const QStringList& arguments = {}, WriteError* error = nullptr);
/// Removes the entry; an entry that does not exist is no failure.
bool disable(WriteError* error = nullptr);
/// Tests keep the entry elsewhere: in the folder place instead of the XDG autostart folder, or on
/// Windows under a registry key of their own named after it, never the player's Run value. Empty
/// restores the default.
void setAutostartPlaceForTesting(const QString& place);
} // namespace vortak::Autostart
