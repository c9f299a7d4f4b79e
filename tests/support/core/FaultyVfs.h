// SPDX-License-Identifier: GPL-3.0-or-later
// A file system that fills up or stays locked on the test's word: an SQLite VFS over the default
// one, registered as the default for every connection the process opens after install().
#pragma once

namespace vortak::test
{

namespace FaultyVfs
{
/// Registers it as the default VFS, once; until a fault is set it only passes calls on.
void install();
/// Every write to a file fails with this code (SQLITE_FULL, SQLITE_IOERR_WRITE…); 0 lets them pass.
void failWrites(int code);
/// Every lock beyond reading (a file lock or a WAL write lock) is refused with SQLITE_BUSY, as
/// another program holding the file would.
void refuseLocks(bool refuse);
/// The writes and locks refused so far.
int refusals();
} // namespace FaultyVfs

} // namespace vortak::test
