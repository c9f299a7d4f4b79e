// SPDX-License-Identifier: GPL-3.0-or-later
// config.ini: sections and keys matched without regard to case, nothing cached.
#pragma once

#include "shell/settings/FileWrite.h"
#include "shell/settings/IniDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace vortak
{

/// Every call reads or rewrites the file at that moment. Writes replace the file atomically and
/// create its folder when needed.
///
/// A file that cannot be read, is not a regular file or holds a NUL character is unusable: it reads
/// as missing and is never written over. Before the first write to a file with lines that the
/// reader skips, a copy of it is kept beside it as path + ".bak", with every key written in clear
/// (auth=) sealed in it and the rest of its bytes as they were. A
/// rewrite keeps the file's encoding; a name or value that a Windows-1251 file cannot hold fails the
/// write (WriteFailure::NotInFileEncoding) rather than being written garbled.
///
/// The file and its copy hold keys: new ones are readable by their owner only (0600). One that
/// everyone may read keeps its permissions until it holds a key; then it becomes the owner's alone.
class ConfigFile final
{
public:
    explicit ConfigFile(QString path);

    const QString& path() const { return m_path; }

    /// The key's text, or def when the file, the section or the key is missing or unusable.
    QString read(const QString& section, const QString& key, const QString& def = {}) const;
    /// Several keys of one section from one reading of the file; defaults.value(i) for a key missing.
    QStringList read(const QString& section, const QStringList& keys, const QStringList& defaults = {}) const;
    /// Creates the file and the section when needed. False, with the reason, when the file could
    /// not be written.
    bool write(const QString& section, const QString& key, const QString& value, WriteError* error = nullptr);
    /// Several keys of one section in one write: all of them are stored, or none.
    bool write(const QString& section, const QList<std::pair<QString, QString>>& values, WriteError* error = nullptr);
    /// Every value of the key in every section, changed in place where replace gives a text: one
    /// reading and one write (none when nothing changed).
    bool replaceValues(const QString& key, const IniDocument::Replace& replace, WriteError* error = nullptr);
    /// Section names in file order.
    QStringList sections() const;
    /// Removes the section with all its keys; a missing section is no failure.
    bool eraseSection(const QString& section, WriteError* error = nullptr);

    /// At start: the file or its ".bak" copy, when everyone may read it and it holds a key (an older
    /// version's), becomes readable by its owner only. Nothing else changes.
    void restrictReadersOfKeys() const;

    /// The copy kept before a rewrite.
    QString copyPath() const { return m_path + QStringLiteral(".bak"); }
    enum class CopyCheck {
        Clean,       ///< no copy, or none with a key in clear
        Sealed,      ///< an older version's copy held keys in clear: they are sealed in it now
        NotSealed,   ///< it holds keys in clear that could not be sealed; it is left as it is
        WriteFailed, ///< they were sealed but the copy could not be written (error says why)
    };
    /// Seals the keys in clear of a copy that an older version kept, and makes it private.
    CopyCheck sealKeysInCopy(WriteError* error = nullptr) const;

    /// Why the file cannot be used, in Russian; empty when it is missing or usable.
    QString unusableReason() const;
    /// The message of the box at start for an unusable file: the file, the reason, what to do.
    static QString unusableMessage(const QString& path, const QString& reason);

private:
    QString m_path;
};

/// The section that holds the program's own settings; never an account.
inline constexpr auto ProgramSection = "programmSettings";

} // namespace vortak
