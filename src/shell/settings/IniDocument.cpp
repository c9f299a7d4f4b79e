// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings/IniDocument.h"

#include "shell/settings/NameFolding.h"
#include "shell/text/Windows1251.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

namespace vortak
{

// The document is the file's text itself, and every operation is one pass over it. A parsed tree
// (SimpleIni's, with its ordered maps of case-folded names) cost n log n full Unicode case
// comparisons per read, 8 s at the start with 100,000 sections; nothing is cached, so every read
// pays for the parse.
class IniDocument::Store final
{
public:
    QString text;
    Encoding encoding = Encoding::Utf8;
    /// Found out on first use; edits never add such lines.
    std::optional<bool> foreignLines;
};

namespace
{

// The reader's own idea of blanks.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QStringView trimmed(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// One line of the text as the reader sees it.
struct Line
{
    enum class Kind { Blank, Comment, Header, Entry, Foreign, Unread } kind = Kind::Blank;
    qsizetype begin = 0; ///< the line, without its break
    qsizetype end = 0;
    qsizetype next = 0;      ///< after the break
    QStringView name;        ///< a header's section name, an entry's key (trimmed)
    QStringView value;       ///< an entry's value (trimmed)
    bool headerTail = false; ///< text after a header's "]", which the reader ignores
};

// Reads the line at begin. With readEntries false, a line that is no header stays Unread: a
// lookup has no use for the keys of other sections, and most lines are such keys.
Line lineAt(QStringView text, qsizetype begin, bool readEntries)
{
    Line line;
    line.begin = begin;
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    qsizetype end = begin;
    while (end < size && data[end] != u'\n' && data[end] != u'\r')
        ++end;
    line.end = end;
    line.next = end;
    if (end < size)
        line.next = data[end] == u'\r' && end + 1 < size && data[end + 1] == u'\n' ? end + 2 : end + 1;

    qsizetype first = begin;
    while (first < end && isBlank(data[first]))
        ++first;
    if (first == end)
        return line;
    const char16_t lead = data[first];
    if (lead == u'[') {
        const QStringView content = trimmed(text.sliced(first, end - first));
        // A header ends at its first "]"; a "[" line without one is no header.
        const qsizetype close = content.indexOf(u']');
        if (close < 0) {
            line.kind = Line::Kind::Foreign;
        } else {
            line.kind = Line::Kind::Header;
            line.name = trimmed(content.sliced(1, close - 1));
            line.headerTail = close + 1 < content.size();
        }
        return line;
    }
    if (!readEntries) {
        line.kind = Line::Kind::Unread;
        return line;
    }
    if (lead == u';' || lead == u'#') {
        line.kind = Line::Kind::Comment;
        return line;
    }
    const QStringView content = trimmed(text.sliced(first, end - first));
    if (const qsizetype equals = content.indexOf(u'='); equals > 0) {
        line.kind = Line::Kind::Entry;
        line.name = trimmed(content.first(equals));
        line.value = trimmed(content.sliced(equals + 1));
    } else {
        line.kind = Line::Kind::Foreign; // no "=", or an empty key
    }
    return line;
}

// Calls visit(line, false) for every line.
template <typename Visit> void walkAll(QStringView text, Visit visit)
{
    for (qsizetype at = 0; at < text.size();) {
        const Line line = lineAt(text, at, true);
        visit(line, false);
        at = line.next;
    }
}

// The start of the next line at or after from (a line start, or a position within a line) whose
// first non-blank character is "[", or the end of the text. Jumping from "[" to "[" is what keeps a
// lookup fast: most lines are keys of other sections.
qsizetype nextHeaderLine(QStringView text, qsizetype from)
{
    while (true) {
        const qsizetype bracket = text.indexOf(u'[', from);
        if (bracket < 0)
            return text.size();
        qsizetype begin = bracket;
        while (begin > from && (text[begin - 1] == u' ' || text[begin - 1] == u'\t'))
            --begin;
        if (begin == 0 || text[begin - 1] == u'\n' || text[begin - 1] == u'\r')
            return begin;
        from = bracket + 1;
    }
}

// Calls visit(line, inSection) for every header line and for every line of the sections named
// like section (inSection true; never for an empty name). Other lines are not visited.
template <typename Visit> void walkSection(QStringView text, QStringView section, Visit visit)
{
    bool inSection = false;
    for (qsizetype at = 0; at < text.size();) {
        if (!inSection) {
            at = nextHeaderLine(text, at);
            if (at >= text.size())
                break;
        }
        const Line line = lineAt(text, at, inSection);
        if (line.kind == Line::Kind::Header)
            inSection = !section.isEmpty() && !line.name.isEmpty() && sameName(line.name, section);
        visit(line, inSection);
        at = line.next;
    }
}

// The text without the lines that the reader skips, a header without what follows its "]".
QString withoutForeignLines(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    walkAll(text, [&](const Line& line, bool) {
        if (line.kind == Line::Kind::Foreign)
            return;
        if (line.kind == Line::Kind::Header && line.headerTail)
            kept += u'[' + line.name.toString() + u']';
        else
            kept += QStringView(text).sliced(line.begin, line.end - line.begin);
        kept += QStringView(text).sliced(line.end, line.next - line.end);
    });
    return kept;
}

QString newline(QStringView text)
{
    const qsizetype at = text.indexOf(u'\n');
    const qsizetype cr = text.indexOf(u'\r');
    if (cr >= 0 && (at < 0 || cr < at))
        return cr + 1 < text.size() && text[cr + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    return QStringLiteral("\n");
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

} // namespace

IniDocument::IniDocument()
    : m_store(std::make_unique<Store>())
{ }

IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

QString IniDocument::decodeText(const QByteArray& bytes, Encoding* encoding)
{
    DecodedText decoded = vortak::decodeText(bytes);
    if (encoding)
        *encoding = decoded.coding;
    return std::move(decoded.text);
}

IniDocument IniDocument::fromBytes(const QByteArray& bytes)
{
    Encoding encoding = Encoding::Utf8;
    QString text = decodeText(bytes, &encoding);
    return fromText(std::move(text), encoding);
}

IniDocument IniDocument::fromText(QString text, Encoding encoding)
{
    IniDocument document;
    // A NUL would cut the text short for other readers of the file.
    if (text.contains(QChar(0)))
        text.replace(QChar(0), u' ');
    // A byte-order mark inside the text (files glued together) is invisible but would turn into
    // the file's own mark once its line is written first, changing what that line means.
    if (text.contains(QChar(0xFEFF)))
        text.remove(QChar(0xFEFF));
    document.m_store->text = std::move(text);
    document.m_store->encoding = encoding;
    return document;
}

IniDocument::Encoding IniDocument::encoding() const
{
    return m_store->encoding;
}

bool IniDocument::hasForeignLines() const
{
    if (!m_store->foreignLines) {
        const QStringView text = m_store->text;
        bool found = false;
        for (qsizetype at = 0; at < text.size() && !found;) {
            const Line line = lineAt(text, at, true);
            found = line.kind == Line::Kind::Foreign || line.headerTail;
            at = line.next;
        }
        m_store->foreignLines = found;
    }
    return *m_store->foreignLines;
}

std::optional<QByteArray> IniDocument::toBytes() const
{
    // Lines the reader skips are not written again, so that a file holds nothing that means
    // nothing (ConfigFile keeps a copy of the file before such a write).
    const QString text = hasForeignLines() ? withoutForeignLines(m_store->text) : m_store->text;
    // Written back as it was read: another program, or an older version, reading a Windows-1251
    // file would garble Cyrillic names that it found in UTF-8.
    if (m_store->encoding != Encoding::Windows1251)
        return encodeText(text, m_store->encoding);
    std::optional<QByteArray> bytes = encodeWindows1251Exactly(text);
    if (!bytes)
        return std::nullopt;
    // Code page bytes that the reader would take for UTF-8 or a byte-order mark (possible once the
    // lines that made the file no UTF-8 are gone) are written as UTF-8, which reads back.
    if (vortak::decodeText(*bytes).text == text)
        return bytes;
    return text.toUtf8();
}

bool IniDocument::hasValue(const QString& key) const
{
    const QStringView keyName = trimmed(key);
    bool found = false;
    const QStringView text = m_store->text;
    for (qsizetype at = 0; at < text.size() && !found;) {
        const Line line = lineAt(text, at, true);
        found = line.kind == Line::Kind::Entry && !line.value.isEmpty() && sameName(line.name, keyName);
        at = line.next;
    }
    return found;
}

QString IniDocument::value(const QString& section, const QString& key, const QString& def) const
{
    const QStringView sectionName = trimmed(section);
    const QStringView keyName = trimmed(key);
    if (sectionName.isEmpty() || keyName.isEmpty())
        return def;
    // The last of several equal keys wins, as it did for the reader that wrote them.
    std::optional<QStringView> found;
    walkSection(m_store->text, sectionName, [&](const Line& line, bool inSection) {
        if (inSection && line.kind == Line::Kind::Entry && sameName(line.name, keyName))
            found = line.value;
    });
    return found ? found->toString() : def;
}

QString IniDocument::storedName(const QString& name)
{
    return trimmed(name).toString();
}

bool IniDocument::canStore(const QString& section, const QString& key, const QString& value)
{
    const QStringView sectionName = trimmed(section);
    const QStringView keyName = trimmed(key);
    if (sectionName.isEmpty() || keyName.isEmpty())
        return false;
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    if (sectionName.contains(QChar(0xFEFF)) || keyName.contains(QChar(0xFEFF)))
        return false; // dropped by the reader, so it would not read back
    // "[a]b]" reads back as the section "a"; a key with "=" splits; a leading ";" or "#" or "["
    // turns the key line into a comment or a section header.
    if (sectionName.contains(u']') || keyName.contains(u'='))
        return false;
    const QChar first = keyName.front();
    return first != u';' && first != u'#' && first != u'[';
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    if (!canStore(section, key, value))
        return false;
    const QStringView sectionName = trimmed(section);
    const QStringView keyName = trimmed(key);
    // The reader trims values too; store what will be read back.
    const QStringView stored = trimmed(value);
    QString& text = m_store->text;

    std::optional<Line> lastKey;         // the entry the reader would take
    std::optional<qsizetype> sectionEnd; // after the last non-blank line of the last such section
    walkSection(text, sectionName, [&](const Line& line, bool inSection) {
        if (!inSection)
            return;
        if (line.kind == Line::Kind::Entry && sameName(line.name, keyName))
            lastKey = line;
        if (line.kind != Line::Kind::Blank)
            sectionEnd = line.next;
    });
    const QString lineBreak = newline(text);
    if (lastKey) {
        // The key keeps its spelling in the file; only its line changes.
        text.replace(lastKey->begin, lastKey->end - lastKey->begin, lastKey->name + u'=' + stored);
        return true;
    }
    const QString entry = keyName + u'=' + stored;
    if (sectionEnd) {
        qsizetype at = *sectionEnd;
        QString insert = entry + lineBreak;
        // The section's last line may be the file's last one, without a break.
        if (at > 0 && text[at - 1] != u'\n' && text[at - 1] != u'\r')
            insert = lineBreak + entry;
        text.insert(at, insert);
        return true;
    }
    if (!text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r'))
        text += lineBreak;
    if (!text.isEmpty())
        text += lineBreak;
    text += u'[' + sectionName + u']' + lineBreak + entry + lineBreak;
    return true;
}

QStringList IniDocument::sections() const
{
    QStringList result;
    // The position in result of the first name of each folded-name hash; names whose hash an
    // earlier, different name has (rare) go to a short list. No allocation per name: a multi-hash
    // allocated one per entry and cost more than the walk itself.
    QHash<size_t, qsizetype> first;
    first.reserve(m_store->text.size() / 64);
    std::vector<std::pair<size_t, qsizetype>> sharedHash;
    const auto known = [&](size_t hash, QStringView name) {
        const auto it = first.constFind(hash);
        if (it == first.cend())
            return false;
        if (sameName(result.at(*it), name))
            return true;
        return std::any_of(sharedHash.cbegin(), sharedHash.cend(),
            [&](const auto& entry) { return entry.first == hash && sameName(result.at(entry.second), name); });
    };
    walkSection(m_store->text, {}, [&](const Line& line, bool) {
        // Keys before the first header belong to no section; an empty name is none either.
        if (line.kind != Line::Kind::Header || line.name.isEmpty())
            return;
        const size_t hash = foldedHash(line.name);
        if (known(hash, line.name))
            return;
        if (first.contains(hash))
            sharedHash.emplace_back(hash, result.size());
        else
            first.insert(hash, result.size());
        result.append(line.name.toString());
    });
    return result;
}

bool IniDocument::removeSection(const QString& section)
{
    const QStringView sectionName = trimmed(section);
    if (sectionName.isEmpty())
        return false;
    // Every block of the section goes, from its header to the next header.
    QString kept;
    bool removed = false;
    bool inBlock = false;
    qsizetype keptFrom = 0;
    const QString& text = m_store->text;
    walkSection(text, sectionName, [&](const Line& line, bool inSection) {
        if (line.kind != Line::Kind::Header || inSection == inBlock)
            return;
        if (inSection) {
            kept += QStringView(text).sliced(keptFrom, line.begin - keptFrom);
            removed = true;
        } else {
            keptFrom = line.begin;
        }
        inBlock = inSection;
    });
    if (!inBlock)
        kept += QStringView(text).sliced(keptFrom);
    if (removed)
        m_store->text = std::move(kept);
    return removed;
}

bool IniDocument::replaceValues(const QString& key, const Replace& replace)
{
    const QStringView keyName = trimmed(key);
    if (keyName.isEmpty())
        return false;
    // One pass that copies the text around the changed values: a setValue per entry would walk the
    // whole text each time, which with 100,000 sections is quadratic.
    const QString& text = m_store->text;
    QString changed;
    bool replaced = false;
    qsizetype keptFrom = 0;
    QString section;
    walkAll(text, [&](const Line& line, bool) {
        if (line.kind == Line::Kind::Header)
            section = line.name.toString();
        if (line.kind != Line::Kind::Entry || !sameName(line.name, keyName))
            return;
        const std::optional<QString> value = replace(section, line.value.toString());
        if (!value || hasLineBreak(*value))
            return;
        if (!replaced)
            changed.reserve(text.size() + text.size() / 2);
        const qsizetype begin = line.value.data() - text.constData();
        changed += QStringView(text).sliced(keptFrom, begin - keptFrom);
        changed += trimmed(*value);
        keptFrom = begin + line.value.size();
        replaced = true;
    });
    if (!replaced)
        return false;
    changed += QStringView(text).sliced(keptFrom);
    m_store->text = std::move(changed);
    return true;
}

QByteArray IniDocument::replaceValues(const QByteArray& bytes, const QString& key, const Replace& replace)
{
    const QStringView keyName = trimmed(key);
    // The coding as decodeText finds it, so that each line can be read, and a changed one written,
    // in the file's own.
    const TextCoding coding = detectTextCoding(bytes);
    const qsizetype start = byteOrderMark(coding).size();
    const qsizetype unit = codeUnitSize(coding);
    const bool wide = unit == 2;
    const auto unitAt = [&](qsizetype at) -> char16_t {
        if (!wide)
            return char16_t(uchar(bytes[at]));
        const char16_t first = uchar(bytes[at]);
        const char16_t second = uchar(bytes[at + 1]);
        return coding == TextCoding::Utf16LE ? char16_t(first | second << 8) : char16_t(first << 8 | second);
    };
    // A U+FEFF that begins a line is a character of that line, not a mark to skip: the line's
    // text must hold as many units as its bytes for the unchanged parts to be copied.
    const TextReading lineReading{.keepLeadingFeff = true};
    const auto ascii = [](QStringView text) {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    };

    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 2);
    out.append(bytes.first(start));
    for (qsizetype at = start; at < bytes.size();) {
        qsizetype end = at;
        while (end < bytes.size()) {
            if (end + unit > bytes.size()) {
                end = bytes.size(); // half a character at the very end
                break;
            }
            if (unitAt(end) == u'\n' || unitAt(end) == u'\r')
                break;
            end += unit;
        }
        qsizetype next = end;
        if (end < bytes.size()) {
            next = end + unit;
            if (unitAt(end) == u'\r' && next + unit <= bytes.size() && unitAt(next) == u'\n')
                next += unit;
        }
        const QByteArrayView lineBytes(bytes.constData() + at, end - at);
        at = next;

        // The line as the reader sees it (fromText's changes), a stray byte-order mark dropped.
        QString text = decodeTextBody(lineBytes, coding, lineReading);
        const bool exact = !text.contains(QChar(0xFEFF)) && !text.contains(QChar(0));
        if (!exact)
            text.replace(QChar(0), u' ').remove(QChar(0xFEFF));
        const Line line = lineAt(text, 0, true);
        std::optional<QString> value;
        if (!keyName.isEmpty() && line.kind == Line::Kind::Entry && sameName(line.name, keyName))
            value = replace({}, line.value.toString());
        if (!value || hasLineBreak(*value)) {
            out.append(lineBytes);
        } else {
            const qsizetype begin = line.value.data() - text.constData();
            const QStringView head = QStringView(text).first(begin);
            const QStringView tail = QStringView(text).sliced(begin + line.value.size());
            // Key, blanks and "=" are ASCII, one unit each: their bytes stay as they were.
            const bool kept = exact && ascii(head) && ascii(tail);
            out.append(kept ? lineBytes.first(head.size() * unit).toByteArray() : encodeTextBody(head, coding));
            out.append(encodeTextBody(trimmed(*value), coding));
            out.append(kept ? lineBytes.last(tail.size() * unit).toByteArray() : encodeTextBody(tail, coding));
        }
        out.append(QByteArrayView(bytes.constData() + end, next - end));
    }
    return out;
}

} // namespace vortak
