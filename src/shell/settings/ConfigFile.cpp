// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings/ConfigFile.h"

#include "shell/secrets/KeyProtection.h"
#include "shell/settings/IniDocument.h"
#include "shell/settings/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vortak
{

namespace
{

// Reads and rewrites an INI settings file, going to the disk anew for each operation. readFile
// sorts the path into missing, read or unusable, and load turns the bytes into an IniDocument.
// Plain reads take an unusable file as an empty document, while writes stop at it and pass the
// reason on. A write changes the parsed document in memory, then store hands the whole text to
// writeFileAtomically, after saving a copy if lines would be lost.
struct FileBytes
{
    enum class State { Missing, Read, Unusable } state = State::Missing;
    QByteArray bytes;
    QString reason; ///< why it is unusable
};

#ifndef _WIN32
// Opened without blocking and checked on the open descriptor: a named pipe in the file's place
// would otherwise hang the start until something writes into it.
FileBytes readFile(const QString& path)
{
    FileBytes result;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No file can be there: a missing folder, a file in a folder's place, a name too long.
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
            return result;
        result.state = FileBytes::State::Unusable;
        result.reason = errno == EACCES ? QStringLiteral("нет прав на чтение") : qt_error_string(errno);
        return result;
    }
    struct stat info = {};
    // Unusable is assumed from here on, so each failing branch has only to give its reason; a
    // complete read alone changes the state.
    result.state = FileBytes::State::Unusable;
    if (::fstat(fd, &info) != 0) {
        result.reason = qt_error_string(errno);
    } else if (S_ISDIR(info.st_mode)) {
        result.reason = QStringLiteral("это папка, а не файл");
    } else if (!S_ISREG(info.st_mode)) {
        result.reason = QStringLiteral("это не обычный файл");
    } else {
        // A QFile opened on an existing descriptor does not close it by default, so the descriptor
        // stays ours and is closed once below, for every branch.
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            result.bytes = file.readAll();
            if (file.error() == QFileDevice::NoError)
                result.state = FileBytes::State::Read;
            else
                result.reason = file.errorString();
        } else {
            result.reason = file.errorString();
        }
    }
    ::close(fd);
    // A read that broke off may have left the first part of the file here, which must not pass for
    // its content.
    if (result.state != FileBytes::State::Read)
        result.bytes.clear();
    return result;
}
#else
// The same three outcomes, found by asking about the path before opening it.
FileBytes readFile(const QString& path)
{
    FileBytes result;
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    result.state = FileBytes::State::Unusable;
    if (info.isDir()) {
        result.reason = QStringLiteral("это папка, а не файл");
        return result;
    }
    if (!info.isFile()) {
        result.reason = QStringLiteral("это не обычный файл");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.reason = file.errorString();
        return result;
    }
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.reason = file.errorString();
        result.bytes.clear();
        return result;
    }
    result.state = FileBytes::State::Read;
    return result;
}
#endif

// As constructed, it stands for a missing file: an empty document and nothing to back up, so a
// first write simply creates the file.
struct Loaded
{
    IniDocument document;
    QByteArray bytes;         ///< the file as it was, for the copy
    bool needsBackup = false; ///< lines that a rewrite would lose
};

// nullopt, with the reason, when the file is unusable: a write must then fail instead of
// replacing the file with one that holds only the new key.
std::optional<Loaded> load(const QString& path, QString* reason = nullptr, bool forWrite = false)
{
    FileBytes file = readFile(path);
    if (file.state == FileBytes::State::Missing)
        return Loaded();
    if (file.state == FileBytes::State::Read) {
        IniDocument::Encoding encoding = IniDocument::Encoding::Utf8;
        QString text = IniDocument::decodeText(file.bytes, &encoding);
        // A NUL is no part of a text file: this is something else under the settings' name.
        if (!text.contains(QChar(0))) {
            Loaded loaded;
            loaded.document = IniDocument::fromText(std::move(text), encoding);
            loaded.needsBackup = forWrite && loaded.document.hasForeignLines();
            if (loaded.needsBackup)
                loaded.bytes = std::move(file.bytes);
            return loaded;
        }
        file.reason = QStringLiteral("в нём есть нулевой байт, это не текстовый файл");
    }
    if (reason)
        *reason = file.reason;
    return std::nullopt;
}

IniDocument loadOrEmpty(const QString& path)
{
    std::optional<Loaded> loaded = load(path);
    return loaded ? std::move(loaded->document) : IniDocument();
}

bool holdsKey(const IniDocument& document)
{
    return document.hasValue(QString::fromLatin1(AccountKey::Auth));
}

// config.ini and its copy are their owner's alone when they are new; one that everyone may read (an
// older version's) keeps its permissions until it holds a key. The text is looked at only then.
FileReaders readersFor(const QString& path, const IniDocument& document)
{
    return readableByEveryone(path) && holdsKey(document) ? FileReaders::OwnerFromNow : FileReaders::Owner;
}

struct Copy
{
    QByteArray bytes;
    int clearKeys = 0; ///< keys in clear in the file
    int unsealed = 0;  ///< of them, left out of the copy: nothing could seal them
};

// The copy keeps the file as it was, but never a key in clear (an older version's, or one written by
// hand): each stands in it sealed, and never in a keyring entry that config.ini would not name. A key
// that cannot be sealed is left out of it; the file it is a copy of still holds it.
Copy copyOf(const QByteArray& bytes)
{
    Copy copy;
    AuthSealer sealer;
    copy.bytes = IniDocument::replaceValues(bytes, QString::fromLatin1(AccountKey::Auth),
        [&](const QString&, const QString& value) -> std::optional<QString> {
            if (value.isEmpty() || isProtectedAuth(value))
                return std::nullopt;
            ++copy.clearKeys;
            QString sealed = sealer.protect(value);
            if (sealed.isEmpty())
                ++copy.unsealed;
            return sealed;
        });
    return copy;
}

// The copy holds the keys too, sealed: the same rule of readers as for the file.
bool writeCopy(const QString& path, const QByteArray& bytes, WriteError* error)
{
    const bool everyonesWithKey = readableByEveryone(path) && holdsKey(IniDocument::fromBytes(bytes));
    return writeFileAtomically(path, bytes, error, everyonesWithKey ? FileReaders::OwnerFromNow : FileReaders::Owner);
}

bool store(const QString& path, const Loaded& loaded, WriteError* error)
{
    const std::optional<QByteArray> bytes = loaded.document.toBytes();
    if (!bytes) {
        if (error)
            *error = {WriteFailure::NotInFileEncoding, path};
        return false;
    }
    if (loaded.needsBackup && !writeCopy(path + QStringLiteral(".bak"), copyOf(loaded.bytes).bytes, error))
        return false;
    return writeFileAtomically(path, *bytes, error, readersFor(path, loaded.document));
}

std::optional<Loaded> loadForWrite(const QString& path, WriteError* error)
{
    QString reason;
    std::optional<Loaded> loaded = load(path, &reason, true);
    if (!loaded && error)
        *error = {WriteFailure::FileUnusable, reason};
    return loaded;
}

} // namespace

ConfigFile::ConfigFile(QString path)
    : m_path(std::move(path))
{ }

QString ConfigFile::read(const QString& section, const QString& key, const QString& def) const
{
    return loadOrEmpty(m_path).value(section, key, def);
}

QStringList ConfigFile::read(const QString& section, const QStringList& keys, const QStringList& defaults) const
{
    // One reading for all keys, so the values belong together even if the file is replaced
    // meanwhile. A defaults list may be shorter than keys: with three keys and one default, the
    // last two fall back to an empty string.
    const IniDocument document = loadOrEmpty(m_path);
    QStringList values;
    values.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        values.append(document.value(section, keys.at(i), defaults.value(i)));
    return values;
}

bool ConfigFile::write(const QString& section, const QString& key, const QString& value, WriteError* error)
{
    return write(section, {{key, value}}, error);
}

bool ConfigFile::write(const QString& section, const QList<std::pair<QString, QString>>& values, WriteError* error)
{
    // All pairs are checked before the file is even loaded; a bad second pair therefore leaves the
    // first one unsaved too.
    for (const auto& [key, value] : values) {
        if (!IniDocument::canStore(section, key, value)) {
            if (error)
                *error = {WriteFailure::NameNotStorable, {}};
            return false;
        }
    }
    std::optional<Loaded> loaded = loadForWrite(m_path, error);
    if (!loaded)
        return false;
    for (const auto& [key, value] : values)
        loaded->document.setValue(section, key, value);
    return store(m_path, *loaded, error);
}

bool ConfigFile::replaceValues(const QString& key, const IniDocument::Replace& replace, WriteError* error)
{
    std::optional<Loaded> loaded = loadForWrite(m_path, error);
    if (!loaded)
        return false;
    if (!loaded->document.replaceValues(key, replace))
        return true;
    return store(m_path, *loaded, error);
}

ConfigFile::CopyCheck ConfigFile::sealKeysInCopy(WriteError* error) const
{
    const FileBytes file = readFile(copyPath());
    if (file.state != FileBytes::State::Read)
        return CopyCheck::Clean;
    const Copy copy = copyOf(file.bytes);
    if (copy.clearKeys == 0)
        return CopyCheck::Clean;
    // It may be the only place a key is kept: not one of them is dropped.
    if (copy.unsealed > 0)
        return CopyCheck::NotSealed;
    return writeCopy(copyPath(), copy.bytes, error) ? CopyCheck::Sealed : CopyCheck::WriteFailed;
}

QStringList ConfigFile::sections() const
{
    return loadOrEmpty(m_path).sections();
}

bool ConfigFile::eraseSection(const QString& section, WriteError* error)
{
    std::optional<Loaded> loaded = loadForWrite(m_path, error);
    if (!loaded)
        return false;
    // Nothing to remove means nothing to write: a missing file is not created and no copy is made.
    if (!loaded->document.removeSection(section))
        return true;
    return store(m_path, *loaded, error);
}

void ConfigFile::restrictReadersOfKeys() const
{
    for (const QString& file : QStringList{m_path, copyPath()}) {
        if (!readableByEveryone(file))
            continue;
        const FileBytes read = readFile(file);
        if (read.state == FileBytes::State::Read && holdsKey(IniDocument::fromBytes(read.bytes)))
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QString ConfigFile::unusableReason() const
{
    QString reason;
    // load fills in the reason only when it fails; a missing file loads as an empty document and
    // so counts as usable.
    return load(m_path, &reason) ? QString() : reason;
}

QString ConfigFile::unusableMessage(const QString& path, const QString& reason)
{
    // Both texts go into one arg call, which fills the places in a single pass: a "%2" within the
    // path stays as it is.
    return QStringLiteral("Файл настроек %1 нельзя использовать: %2.\n"
                          "Программа не читает его и ничего в него не записывает. Исправьте или уберите этот "
                          "файл и запустите программу снова.")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace vortak
