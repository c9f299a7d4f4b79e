// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings/IniDocument.h"

#include "shell/settings/Windows1251.h"

#include <QStringDecoder>

// This is the one file that uses SimpleIni, so its template bodies are compiled here.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <string>

namespace vortak
{

namespace
{

// SimpleIni folds ASCII letters only; account names are Cyrillic, so compare with full Unicode
// case folding. The order is that of the folded texts, a strict weak order as std::map needs.
struct UnicodeNoCase
{
    bool operator()(const UChar* left, const UChar* right) const
    {
        UErrorCode error = U_ZERO_ERROR;
        return u_strCaseCompare(left, -1, right, -1, U_FOLD_CASE_DEFAULT, &error) < 0;
    }
};

using SimpleIni = CSimpleIniTempl<UChar, UnicodeNoCase, SI_ConvertW<UChar>>;

const UChar* chars(const QString& text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

// The reader's own idea of blanks (SimpleIni trims these and nothing else).
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// SimpleIni skips a "[name" line without its "]" but keeps pointing at it as the current
// section, so the keys after it land in a section whose name runs over the line break; every
// rewrite would then add another broken header. Such a line is no header and no key: drop it.
QString withoutBrokenSectionHeaders(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        qsizetype first = 0;
        while (first < line.size() && isBlank(line.at(first)))
            ++first;
        const bool brokenHeader = first < line.size() && line.at(first) == u'[' && !line.contains(u']');
        if (!brokenHeader)
            out.append(line);
        out.append(u'\n');
        start = end + 1;
    }
    return out;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

} // namespace

class IniDocument::Store final
{
public:
    SimpleIni ini{/*a_bIsUtf8=*/true, /*a_bMultiKey=*/false, /*a_bMultiLine=*/false};
};

IniDocument::IniDocument()
    : m_store(std::make_unique<Store>())
{
    m_store->ini.SetSpaces(false);
}

IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

QString IniDocument::decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        return decoder(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        return decoder(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1251(bytes);
}

IniDocument IniDocument::fromBytes(const QByteArray& bytes)
{
    IniDocument document;
    QString text = decodeText(bytes);
    // A NUL would end SimpleIni's text early and lose everything after it on the next write.
    text.replace(QChar(0), u' ');
    // A byte-order mark inside the text (files glued together) is invisible but would turn into
    // the file's own mark once its line is written first, changing what that line means.
    text.remove(QChar(0xFEFF));
    const QByteArray utf8 = withoutBrokenSectionHeaders(text).toUtf8();
    if (document.m_store->ini.LoadData(utf8.constData(), static_cast<size_t>(utf8.size())) < 0)
        return IniDocument();
    return document;
}

QByteArray IniDocument::toBytes() const
{
    std::string out;
    if (m_store->ini.Save(out, /*a_bAddSignature=*/false) < 0)
        return {};
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QString IniDocument::value(const QString& section, const QString& key, const QString& def) const
{
    const QString sectionName = trimmed(section);
    const QString keyName = trimmed(key);
    if (sectionName.isEmpty() || keyName.isEmpty())
        return def;
    const UChar* text = m_store->ini.GetValue(chars(sectionName), chars(keyName), nullptr);
    if (text == nullptr)
        return def;
    return QString::fromUtf16(text);
}

QString IniDocument::storedName(const QString& name)
{
    return trimmed(name);
}

bool IniDocument::canStore(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = trimmed(section);
    const QString keyName = trimmed(key);
    if (sectionName.isEmpty() || keyName.isEmpty())
        return false;
    if (hasLineBreak(sectionName) || hasLineBreak(keyName) || hasLineBreak(value))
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
    // The reader trims values too; store what will be read back.
    const QString stored = trimmed(value);
    return m_store->ini.SetValue(chars(trimmed(section)), chars(trimmed(key)), chars(stored)) >= 0;
}

QStringList IniDocument::sections() const
{
    SimpleIni::TNamesDepend names;
    m_store->ini.GetAllSections(names);
    names.sort(SimpleIni::Entry::LoadOrder());
    QStringList result;
    result.reserve(static_cast<qsizetype>(names.size()));
    for (const auto& name : names) {
        // The unnamed section holds keys standing before the first header: not a section.
        if (name.pItem != nullptr && name.pItem[0] != 0)
            result.append(QString::fromUtf16(name.pItem));
    }
    return result;
}

bool IniDocument::removeSection(const QString& section)
{
    const QString sectionName = trimmed(section);
    if (sectionName.isEmpty())
        return false;
    return m_store->ini.Delete(chars(sectionName), nullptr);
}

} // namespace vortak
