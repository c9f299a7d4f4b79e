// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultyVfs.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace vortak::test
{

namespace
{

std::atomic<int> g_writeFailure{0};
std::atomic<bool> g_refuseLocks{false};
std::atomic<int> g_refusals{0};
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

struct File
{
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file)->real;
}

int refused(int code)
{
    ++g_refusals;
    return code;
}

int close(sqlite3_file* file)
{
    sqlite3_file* inner = real(file);
    const int code = inner->pMethods ? inner->pMethods->xClose(inner) : SQLITE_OK;
    sqlite3_free(inner);
    return code;
}
int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}
int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (const int failure = g_writeFailure.load())
        return refused(failure);
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}
int truncate(sqlite3_file* file, sqlite3_int64 size)
{
    return real(file)->pMethods->xTruncate(real(file), size);
}
int sync(sqlite3_file* file, int flags)
{
    return real(file)->pMethods->xSync(real(file), flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}
int lock(sqlite3_file* file, int level)
{
    if (level > SQLITE_LOCK_SHARED && g_refuseLocks)
        return refused(SQLITE_BUSY);
    return real(file)->pMethods->xLock(real(file), level);
}
int unlock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}
int checkReservedLock(sqlite3_file* file, int* result)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), result);
}
int fileControl(sqlite3_file* file, int operation, void* argument)
{
    return real(file)->pMethods->xFileControl(real(file), operation, argument);
}
int sectorSize(sqlite3_file* file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}
int deviceCharacteristics(sqlite3_file* file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}
int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, memory);
}
int shmLock(sqlite3_file* file, int offset, int count, int flags)
{
    // The WAL's write lock is the first of its locks; the readers' locks stay free.
    if (g_refuseLocks && (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE) && offset == 0)
        return refused(SQLITE_BUSY);
    return real(file)->pMethods->xShmLock(real(file), offset, count, flags);
}
void shmBarrier(sqlite3_file* file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}
int shmUnmap(sqlite3_file* file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}
int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer)
{
    return real(file)->pMethods->xFetch(real(file), offset, amount, pointer);
}
int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer)
{
    return real(file)->pMethods->xUnfetch(real(file), offset, pointer);
}

const sqlite3_io_methods Methods{3, close, read, write, truncate, sync, fileSize, lock, unlock, checkReservedLock,
    fileControl, sectorSize, deviceCharacteristics, shmMap, shmLock, shmBarrier, shmUnmap, fetch, unfetch};

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* wrapper = reinterpret_cast<File*>(file);
    wrapper->base.pMethods = nullptr;
    wrapper->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_real->szOsFile));
    if (!wrapper->real)
        return SQLITE_NOMEM;
    std::memset(wrapper->real, 0, static_cast<size_t>(g_real->szOsFile));
    const int code = g_real->xOpen(g_real, name, wrapper->real, flags, outFlags);
    if (code != SQLITE_OK) {
        if (wrapper->real->pMethods)
            wrapper->real->pMethods->xClose(wrapper->real);
        sqlite3_free(wrapper->real);
        return code;
    }
    wrapper->base.pMethods = &Methods;
    return SQLITE_OK;
}

} // namespace

void FaultyVfs::install()
{
    if (g_real)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.zName = "vortak-faulty";
    g_vfs.szOsFile = static_cast<int>(sizeof(File));
    g_vfs.xOpen = open;
    // The real VFS's other calls (delete, access, full path, time…) take their own sqlite3_vfs*:
    // they are called with this one, whose fields are copies of theirs.
    sqlite3_vfs_register(&g_vfs, 1);
}

void FaultyVfs::failWrites(int code)
{
    g_writeFailure = code;
}

void FaultyVfs::refuseLocks(bool refuse)
{
    g_refuseLocks = refuse;
}

int FaultyVfs::refusals()
{
    return g_refusals;
}

} // namespace vortak::test
