// SPDX-License-Identifier: GPL-3.0-or-later
// Whether another program holds the history so that nobody can write to it now.
#pragma once

#include <QString>

namespace vortak::history
{

/// True when the file is there and a write to it must wait for another program's lock (an sqlite3
/// shell in a transaction, a backup tool) for longer than a commit takes: a running program's newest
/// figures then wait in its memory. Takes the write lock for a moment and changes nothing.
bool isHeldByAnotherProgram(const QString& path);

} // namespace vortak::history
