// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vortak
{

/// What tells one file from every other whatever path leads to it (a hard link, a symbolic link,
/// on Windows a path in other letter case): the device and inode number on Linux, the volume
/// serial number and file index on Windows. Empty when the file is not there or cannot be asked.
/// A file replaced by another under its name (every save of config.ini) has a new identity.
QString fileIdentity(const QString& path);

} // namespace vortak
