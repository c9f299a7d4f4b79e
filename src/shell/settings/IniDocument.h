// SPDX-License-Identifier: GPL-3.0-or-later
// An INI text in memory: parsed from the file's bytes, changed, written back in the file's encoding.
#pragma once

#include "shell/text/TextCoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vortak
{

/// Sections and keys match without regard to case (Unicode case folding, so Cyrillic names too).
/// Section and key names are trimmed, as the reader trims them in the file.
class IniDocument final
{
public:
    IniDocument();
    ~IniDocument();
    IniDocument(IniDocument&&) noexcept;
    IniDocument& operator=(IniDocument&&) noexcept;

    /// How a file's bytes are read, and so written back. A file of plain ASCII reads as Utf8, the
    /// coding of new files.
    using Encoding = TextCoding;

    /// Parses a file's bytes; text it cannot make sense of is skipped, never an error.
    static IniDocument fromBytes(const QByteArray& bytes);
    /// Parses a file's text (decodeText of its bytes), to be written back in encoding.
    static IniDocument fromText(QString text, Encoding encoding = Encoding::Utf8);
    /// The text of a file's bytes after its mark, read with every option of TextReading off.
    static QString decodeText(const QByteArray& bytes, Encoding* encoding = nullptr);

    Encoding encoding() const;

    /// True when a line is none of a [section] header, a key=value line, a comment and a blank
    /// line: the reader skips such a line, and toBytes leaves it out.
    bool hasForeignLines() const;

    /// key=value lines in the encoding the file was read in (its byte-order mark kept); nullopt when
    /// that encoding cannot hold the text (a name in another script in a Windows-1251 file). Code
    /// page text whose bytes would read back as UTF-8 is written as UTF-8.
    std::optional<QByteArray> toBytes() const;

    /// True when some line gives key a value that is not empty (one pass over the text).
    bool hasValue(const QString& key) const;

    QString value(const QString& section, const QString& key, const QString& def = {}) const;
    /// False when the names or the value cannot be stored so that they read back the same.
    bool setValue(const QString& section, const QString& key, const QString& value);
    /// Names of the sections in file order.
    QStringList sections() const;
    /// False when there was no such section.
    bool removeSection(const QString& section);

    /// A section or key name as the file keeps it: blanks at either end trimmed.
    static QString storedName(const QString& name);

    /// True when section, key and value would survive a write and a read unchanged (after the
    /// trimming of names).
    static bool canStore(const QString& section, const QString& key, const QString& value);

    /// Gives the new text of an entry's value, or nullopt to keep it; section is the name of the
    /// header above the entry (empty before the first one).
    using Replace = std::function<std::optional<QString>(const QString& section, const QString& value)>;
    /// In one pass, every entry of the key in every section: each changes in place where replace
    /// gives a text (so the last of several equal keys still wins). A text that would not read back
    /// leaves its entry as it is. True when anything changed.
    bool replaceValues(const QString& key, const Replace& replace);
    /// The same on a file's bytes (section is then empty): every other byte stays as it is, its
    /// encoding and the lines the reader skips too.
    static QByteArray replaceValues(const QByteArray& bytes, const QString& key, const Replace& replace);

private:
    class Store;
    std::unique_ptr<Store> m_store;
};

} // namespace vortak
