// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace vortak
{

/// The per-user autostart entry "Vortak by Ostrel" whose content is the executable's full path.
namespace Autostart
{
bool isEnabled();
/// Creates or refreshes the entry that starts executablePath with arguments (a --config of the
/// running program, so that the same account's file starts). False when it cannot be written.
bool enable(const QString& executablePath, const QStringList& arguments = {});
/// Removes the entry; an entry that does not exist is no failure.
bool disable();
/// Tests point the XDG autostart folder elsewhere; empty restores the default.
void setAutostartDirForTesting(const QString& dir);
} // namespace Autostart

} // namespace vortak
