// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vortak
{

/// The per-user autostart entry "Vortak by Ostrel" whose content is the executable's full path.
namespace Autostart
{
bool isEnabled();
/// Creates or refreshes the entry for executablePath. False when it cannot be written.
bool enable(const QString& executablePath);
/// Removes the entry; an entry that does not exist is no failure.
bool disable();
/// Tests point the XDG autostart folder elsewhere; empty restores the default.
void setAutostartDirForTesting(const QString& dir);
} // namespace Autostart

} // namespace vortak
