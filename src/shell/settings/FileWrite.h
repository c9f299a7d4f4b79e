// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a whole file safely, and why a write failed, in words the player can act on.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace vortak
{

/// Why a file could not be saved. One list for config.ini, the login window and the queue files.
enum class WriteFailure {
    None,
    NoPermission,
    DiskFull,
    FolderNotCreated,
    NameNotStorable,   ///< a name or value the file cannot hold so that it reads back the same
    BadFileName,       ///< a file name the file system refuses
    FileUnusable,      ///< the file there cannot be read, so it is not replaced
    NotInFileEncoding, ///< the file's code page has no such letter (detail: the file)
    Other,
};

struct WriteError
{
    WriteFailure failure = WriteFailure::None;
    QString detail; ///< the folder, the system's error text or the reason the file is unusable
};

/// The second line of a "could not save" message: the reason in Russian, with what to do.
QString writeFailureText(const WriteError& error);

/// Who may read the file that a write leaves (Unix permissions; Windows keeps the folder's).
enum class FileReaders {
    AsUmask,      ///< a new file as the umask allows; a replaced one keeps its permissions
    Owner,        ///< a new file is its owner's alone (0600); a replaced one keeps its permissions
    OwnerFromNow, ///< as Owner, and a replaced file that everyone may read becomes the owner's alone
};

/// Replaces the file with bytes as a whole: a new file beside it, flushed to disk, renamed over the
/// old one. A missing folder is created first. A kill or a power cut leaves the old or the new file,
/// and at worst a temporary beside it. Unless readers is AsUmask, the temporary is its owner's alone
/// from its creation, so that what it holds is never readable by others, not even briefly.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, WriteError* error = nullptr,
    FileReaders readers = FileReaders::AsUmask);

/// For tests: called with each temporary once all its bytes are in, just before it replaces the file,
/// the moment a kill leaves the most of it behind. An empty function removes the observer.
void setWriteObserverForTesting(std::function<void(const QString& temporary)> observer);

/// True when the file exists and every user may read it (never on Windows).
bool readableByEveryone(const QString& path);

/// Removes the file; a file that is not there is no failure.
bool removeFile(const QString& path, WriteError* error = nullptr);

/// Removes the temporaries that writeFileAtomically left beside path (a killed save) or beside its
/// ".bak" copy, when older than maxAge; only names of that pattern, so another program's files and a
/// save still running in another instance are left alone. Returns the number removed.
int removeStaleWriteTemporaries(const QString& path, std::chrono::seconds maxAge);

} // namespace vortak
