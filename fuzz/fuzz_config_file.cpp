// SPDX-License-Identifier: GPL-3.0-or-later
// config.ini as a file: any bytes in any encoding, up to a few times the input's size, and what
// may stand in the file's place (a folder, a named pipe, nothing). An unusable file reads as
// missing and is never written over; a usable one takes a write that reads back, keeps every other
// value, keeps a copy when lines would go (the keys in clear sealed in it, nothing else changed),
// and leaves no temporary behind.
#include "shell/secrets/KeyProtection.h"
#include "shell/secrets/SealedStore.h"
#include "shell/settings/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>

using namespace vortak;

namespace
{
const QStringList ProbeKeys{QStringLiteral("id"), QStringLiteral("auth"), QStringLiteral("actions"),
    QStringLiteral("load"), QStringLiteral("lastLogin"), QStringLiteral("Ключ")};
const QString Missing = QStringLiteral("\x01missing");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of a copy with its sealed keys opened again, as the reader sees it.
QString unsealedText(const QByteArray& copy)
{
    const QByteArray opened =
        IniDocument::replaceValues(copy, QStringLiteral("auth"), [](const QString&, const QString& value) {
            return value.startsWith(QLatin1String("$vortak1$sealed$")) ? std::optional(unprotectAuth(value))
                                                                       : std::nullopt;
        });
    return IniDocument::decodeText(opened).remove(QChar(0xFEFF));
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    // Memory-backed where there is one: every write syncs the file to disk, and a disk makes that
    // the whole cost of a run.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isDir()
            ? QStringLiteral("/dev/shm/fuzz_config_file-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/fuzz_config_file-XXXXXX"));
    // The key that seals the copy's keys, out of the user's own folders and of the file's.
    static QTemporaryDir keyDir = [] {
        QTemporaryDir made;
        SealedStore::setKeyFileForTesting(made.filePath(QStringLiteral("auth.key")));
        return made;
    }();
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const QString backup = path + QStringLiteral(".bak");
    QDir(path).removeRecursively();
    QFile::remove(path);
    QFile::remove(backup);

    // The first byte: what stands there, and how often the rest is repeated (the size).
    const int kind = data[0] % 8;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QByteArray bytes = rest.repeated(1 + (data[0] >> 3) % 4);
    if (kind == 0)
        QDir().mkpath(path);
    else if (kind == 1)
        check(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else if (kind != 2) {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    ConfigFile config(path);
    const QStringList sections = config.sections();
    const bool unusable = !config.unusableReason().isEmpty();
    const QByteArray before = kind >= 3 ? fileBytes(path) : QByteArray();
    const QString target = sections.isEmpty() ? QStringLiteral("Вася") : sections.constFirst();

    QList<QStringList> values;
    for (const QString& section : sections)
        values.append(config.read(section, ProbeKeys, QStringList(ProbeKeys.size(), Missing)));

    WriteError error;
    const bool written = config.write(target, QStringLiteral("auth"), QStringLiteral("v"), &error);
    if (unusable) {
        check(sections.isEmpty() && !written && error.failure == WriteFailure::FileUnusable);
        check(config.read(target, QStringLiteral("id"), Missing) == Missing);
        check(kind >= 3 ? fileBytes(path) == before : !QFileInfo(path).isFile());
    } else {
        check(written);
        check(config.read(target, QStringLiteral("auth")) == QStringLiteral("v"));
        const QStringList after = config.sections();
        check(after.mid(0, sections.size()) == sections);
        for (qsizetype i = 0; i < sections.size(); ++i) {
            QStringList expected = values.at(i);
            if (i == 0)
                expected[1] = QStringLiteral("v");
            check(config.read(sections.at(i), ProbeKeys, QStringList(ProbeKeys.size(), Missing)) == expected);
        }
        if (QFileInfo::exists(backup))
            check(unsealedText(fileBytes(backup)) == IniDocument::decodeText(before).remove(QChar(0xFEFF)));
    }
    // Nothing but the file and its copy: every save cleans up after itself.
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : left)
        check(name == QLatin1String("config.ini") || name == QLatin1String("config.ini.bak"));
    return 0;
}
