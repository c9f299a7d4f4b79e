// SPDX-License-Identifier: GPL-3.0-or-later
// auth.key as the sealing reads it: any bytes, and what may stand in its place (nothing, a folder,
// a named pipe, a link). A key of the right size seals and opens and is kept as it is; a damaged
// one seals nothing and is never replaced (that would lose every key sealed under it); a missing
// one is made, private to its owner. A box sealed under another key never opens.
#include "Check.h"
#include "shell/secrets/SealedStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace vortak;

namespace
{
constexpr qsizetype KeySize = 32;
const QString Secret = QStringLiteral("ключ 0123456789abcdef");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

// One folder per process, in memory where there is one: every new key file is synced to disk.
QTemporaryDir& folder()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isDir()
            ? QStringLiteral("/dev/shm/fuzz_auth_key_file-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/fuzz_auth_key_file-XXXXXX"));
    CHECK(dir.isValid());
    return dir;
}

// The box of Secret under a fixed key of 32 bytes 'k': it opens only under that same key.
const QByteArray& knownBox()
{
    static const QByteArray box = [] {
        const QString path = folder().filePath(QStringLiteral("known.key"));
        writeFile(path, QByteArray(KeySize, 'k'));
        SealedStore::setKeyFileForTesting(path);
        const std::optional<QByteArray> sealed = SealedStore::seal(Secret);
        CHECK(sealed.has_value());
        return *sealed;
    }();
    return box;
}

void clear(const QString& path)
{
    QDir(path).removeRecursively();
    QFile::remove(path);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    const QByteArray& box = knownBox();
    const QString path = folder().filePath(QStringLiteral("auth.key"));
    const QString linked = folder().filePath(QStringLiteral("linked.key"));
    clear(path);
    clear(linked);
    SealedStore::setKeyFileForTesting(path);

    // The first byte: what stands there; the rest: the file's bytes.
    const int kind = data[0] % 6;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QByteArray encoded = QFile::encodeName(path);
    switch (kind) {
    case 0: // no file yet
        break;
    case 1:
        writeFile(path, bytes);
        break;
    case 2:
        CHECK(QDir().mkpath(path));
        break;
    case 3:
        CHECK(::mkfifo(encoded.constData(), 0600) == 0);
        break;
    case 4: // a link to the bytes
        writeFile(linked, bytes);
        CHECK(QFile::link(linked, path));
        break;
    case 5: // a link to nothing
        CHECK(QFile::link(linked, path));
        break;
    }
    const bool holdsBytes = kind == 1 || kind == 4;
    const bool fullKey = holdsBytes && bytes.size() == KeySize;

    const std::optional<QString> known = SealedStore::open(box);
    CHECK(known.has_value() == (fullKey && bytes == QByteArray(KeySize, 'k')));
    if (known)
        CHECK(*known == Secret);

    const std::optional<QByteArray> sealed = SealedStore::seal(Secret);
    if (holdsBytes) {
        CHECK(sealed.has_value() == fullKey);
        // Never written over: a damaged key file stays for its owner to look at.
        CHECK(fileBytes(kind == 1 ? path : linked) == bytes);
    } else if (kind == 0) {
        CHECK(sealed.has_value());
        struct stat info
        { };
        CHECK(::lstat(encoded.constData(), &info) == 0 && S_ISREG(info.st_mode));
        CHECK((info.st_mode & 0777) == 0600 && info.st_size == KeySize);
    } else if (kind == 2 || kind == 3) {
        CHECK(!sealed.has_value());
    }
    if (sealed)
        CHECK(SealedStore::open(*sealed) == Secret);

    // Nothing is left beside the key file: a new key is linked into place from its temporary.
    const QStringList left = QDir(folder().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : left)
        CHECK(name == QLatin1String("auth.key") || name == QLatin1String("linked.key")
            || name == QLatin1String("known.key"));
    return 0;
}
