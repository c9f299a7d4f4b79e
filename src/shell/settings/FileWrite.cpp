// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings/FileWrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vortak
{

namespace
{

// Our own marker, so that the clean-up at start can never mistake a user's "config.ini.backup"
// (or Qt's own "config.ini.XXXXXX") for debris of ours.
constexpr auto TemporaryMarker = ".vortak-save-";
// temporaryName and the pattern in removeStaleWriteTemporaries both take the length from here, so
// the names made and the names cleaned up agree.
constexpr int TemporaryRandomLength = 6;

// A function-local static, built on first use and shared by the setter and observeTemporary. No
// lock guards it.
std::function<void(const QString&)>& writeObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

// Called by replaceFile between closing the temporary and moving it into place: the observer sees
// the complete new bytes under the temporary name while the target is still the old file.
void observeTemporary(const QString& temporary)
{
    if (writeObserver())
        writeObserver()(temporary);
}

// The random part is appended to the full path, so the temporary lies in the target's own folder
// and the later rename stays within one file system. The name may already be taken; replaceFile
// finds that out by opening exclusively.
QString temporaryName(const QString& path)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path + QLatin1String(TemporaryMarker);
    // sizeof counts the terminating NUL, hence the - 1: 62 characters, indices 0 to 61.
    for (int i = 0; i < TemporaryRandomLength; ++i)
        name += QLatin1Char(Alphabet[QRandomGenerator::global()->bounded(int(sizeof(Alphabet) - 1))]);
    return name;
}

void fail(WriteError* error, WriteFailure failure, QString detail = {})
{
    if (error)
        *error = {failure, std::move(detail)};
}

#ifndef _WIN32
// What goes into detail depends on the failure, as writeFailureText expects: the folder for a
// missing permission, since creating and renaming need rights there, the bare file name for a bad
// name, the system's text for the rest.
void failFromErrno(WriteError* error, int code, const QString& path)
{
    switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
        return fail(error, WriteFailure::NoPermission, QFileInfo(path).absolutePath());
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return fail(error, WriteFailure::DiskFull);
    case ENAMETOOLONG:
    case EILSEQ:
        return fail(error, WriteFailure::BadFileName, QFileInfo(path).fileName());
    default:
        return fail(error, WriteFailure::Other, qt_error_string(code));
    }
}

// write() may take only part of the bytes: if 4096 of 10000 go out, the next round starts at
// offset 4096 with 5904 left. A signal before anything was written (EINTR) just repeats the round.
// Empty input succeeds without a write.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Writes a temporary beside the target, syncs it, then renames it over the target. Until the
// rename the old file is untouched, so a failure at any earlier step costs only the temporary.
bool replaceFile(const QString& path, const QByteArray& bytes, WriteError* error, FileReaders readers)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old = {};
    const bool hadFile = ::stat(target.constData(), &old) == 0;
    // A new file gets what the umask allows, or its owner alone; a replaced one keeps its
    // permissions unless it is to be the owner's from now on.
    mode_t mode = hadFile ? (old.st_mode & 07777) : (readers == FileReaders::AsUmask ? 0666 : 0600);
    // Only the read bit for others triggers this: 0644 becomes 0600, while 0640 stays as it is.
    if (hadFile && readers == FileReaders::OwnerFromNow && (mode & S_IROTH))
        mode = 0600;
    // Unless the caller asked for AsUmask, the temporary starts as 0600 and gets the old file's
    // wider mode only after writing, so a key is never briefly readable by others.
    const mode_t created = readers == FileReaders::AsUmask ? mode : 0600;

    QByteArray temporary;
    int fd = -1;
    // O_EXCL refuses an existing name, so no other file is overwritten. Only that case is worth a
    // new random name; any other error would repeat and ends the loop.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(temporaryName(path));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        failFromErrno(error, errno, path);
        return false;
    }
    // Synced before the rename, or a crash could leave the target's name on a file whose bytes
    // never reached the disk.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept now because fchmod and close may overwrite errno.
    int code = errno;
    // The permissions that the umask may have narrowed, set once the bytes are in.
    if (hadFile)
        (void)::fchmod(fd, mode);
    // close can report a delayed write error. It counts only if nothing failed before, so the
    // first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok)
        observeTemporary(QFile::decodeName(temporary));
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        failFromErrno(error, code, path);
    }
    return ok;
}
#else
// The usual causes in the player's words; anything else in the system's own.
void failFromWindowsError(WriteError* error, DWORD code, const QString& path, const QString& reason)
{
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return fail(error, WriteFailure::NoPermission, QFileInfo(path).absolutePath());
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return fail(error, WriteFailure::DiskFull);
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return fail(error, WriteFailure::BadFileName, QFileInfo(path).fileName());
    default:
        return fail(error, WriteFailure::Other, reason);
    }
}

// The readers argument has no effect here; readableByEveryone likewise answers false on Windows.
bool replaceFile(const QString& path, const QByteArray& bytes, WriteError* error, FileReaders)
{
    QFile file(temporaryName(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        DWORD code = GetLastError();
        // The folder is there (made before): a new file "not found" is one whose name cannot be,
        // as Wine says of a name too long.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            code = ERROR_INVALID_NAME;
        failFromWindowsError(error, code, path, file.errorString());
        return false;
    }
    // flush pushes QFile's own buffer out, so a full disk shows up here and not after the old file
    // has been replaced.
    bool ok = file.write(bytes) == bytes.size() && file.flush();
    DWORD code = ok ? ERROR_SUCCESS : GetLastError();
    // Taken before close(), which clears the error text.
    QString reason = file.errorString();
    file.close();
    if (ok)
        observeTemporary(file.fileName());
    // Without MOVEFILE_REPLACE_EXISTING the move would fail whenever the target exists, which is
    // the case on every save but the first.
    if (ok
        && !MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(file.fileName()).utf16()),
            reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        code = GetLastError();
        reason = qt_error_string(int(code));
    }
    if (!ok) {
        file.remove();
        failFromWindowsError(error, code, path, reason);
    }
    return ok;
}
#endif

} // namespace

// detail is read according to the failure: a folder, a file name or a ready reason. Other leaves
// the switch for the general sentence at the end.
QString writeFailureText(const WriteError& error)
{
    switch (error.failure) {
    case WriteFailure::None:
        return {};
    case WriteFailure::NoPermission:
        return QStringLiteral("Нет прав на запись в папку %1: выберите другую папку или дайте права на запись.")
            .arg(QDir::toNativeSeparators(error.detail));
    case WriteFailure::DiskFull:
        return QStringLiteral("Диск заполнен: освободите место и сохраните снова.");
    case WriteFailure::FolderNotCreated:
        return QStringLiteral("Не удалось создать папку %1.").arg(QDir::toNativeSeparators(error.detail));
    case WriteFailure::NameNotStorable:
        return QStringLiteral("Такое имя файл сохранить не может: имя не должно быть пустым, содержать «]» или "
                              "переносы строк.");
    case WriteFailure::BadFileName:
        return QStringLiteral("Недопустимое имя файла %1: выберите другое имя.").arg(error.detail);
    case WriteFailure::FileUnusable:
        return QStringLiteral("Файл не читается (%1), поэтому он не перезаписан.").arg(error.detail);
    case WriteFailure::NotInFileEncoding:
        return QStringLiteral("Файл %1 записан в кодировке Windows-1251, в ней нет некоторых букв этого имени или "
                              "значения: используйте русские и латинские буквы или сохраните файл в UTF-8.")
            .arg(QDir::toNativeSeparators(error.detail));
    case WriteFailure::Other:
        break;
    }
    return QStringLiteral("Ошибка записи: %1.").arg(error.detail);
}

bool writeFileAtomically(const QString& linkOrPath, const QByteArray& bytes, WriteError* error, FileReaders readers)
{
    // A settings file kept elsewhere and linked here stays linked: the file it names is replaced.
    const QFileInfo given(linkOrPath);
    // A link to a missing file works too: the file is created where the link points.
    const QString path = given.isSymLink() ? given.symLinkTarget() : linkOrPath;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        fail(error, WriteFailure::FolderNotCreated, folder);
        return false;
    }
    return replaceFile(path, bytes, error, readers);
}

void setWriteObserverForTesting(std::function<void(const QString& temporary)> observer)
{
    writeObserver() = std::move(observer);
}

// Follows links and looks at the read bit for others alone: 0644 gives true, 0640 false. A file
// that is missing or cannot be examined gives false.
bool readableByEveryone(const QString& path)
{
#ifdef _WIN32
    Q_UNUSED(path);
    return false;
#else
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & S_IROTH);
#endif
}

bool removeFile(const QString& path, WriteError* error)
{
#ifndef _WIN32
    // A file already gone counts as removed. errno is looked at only when unlink has failed. For a
    // link, the link itself goes, not the file it names.
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    failFromErrno(error, errno, path);
    return false;
#else
    QFile file(path);
    if (!file.exists() || file.remove())
        return true;
    fail(error, WriteFailure::Other, file.errorString());
    return false;
#endif
}

// Clears what interrupted writes left behind. maxAge spares recent temporaries, which another
// running process may be about to rename.
int removeStaleWriteTemporaries(const QString& path, std::chrono::seconds maxAge)
{
    // Where writeFileAtomically puts them: beside the file that a link names.
    const QFileInfo given(path);
    const QFileInfo target(given.isSymLink() ? given.symLinkTarget() : path);
    // For config.ini this accepts config.ini.vortak-save-aB3xY9 and
    // config.ini.bak.vortak-save-aB3xY9, but not config.ini.vortak-save-old, whose tail is too
    // short.
    const QRegularExpression own(
        QStringLiteral("^%1(\\.bak)?%2[A-Za-z0-9]{%3}$")
            .arg(QRegularExpression::escape(target.fileName()), QRegularExpression::escape(TemporaryMarker))
            .arg(TemporaryRandomLength));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-maxAge.count());
    int removed = 0;
    const QDir folder = target.absoluteDir();
    const QString marker = QLatin1String(TemporaryMarker) + QLatin1Char('*');
    // The wildcards only narrow the listing; the expression above decides, since * also accepts
    // tails of another length.
    const QStringList patterns{target.fileName() + marker, target.fileName() + QStringLiteral(".bak") + marker};
    const auto entries = folder.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (!own.match(entry.fileName()).hasMatch() || entry.lastModified().toUTC() > before)
            continue;
        // Only files really deleted are counted; one that cannot be removed is left for a later
        // call.
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace vortak
