// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings/NameFolding.h"

#include "shell/settings/FullCaseFolding.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace vortak
{

namespace
{

// Letters whose full case folding is one letter, known without a table: ASCII and the basic
// Cyrillic block, which is what account names and keys are made of.
bool foldsSimply(char16_t c)
{
    return c < 0x80 || (c >= 0x400 && c <= 0x45F);
}

char16_t foldSimple(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 0x20);
    if (c >= 0x410 && c <= 0x42F)
        return char16_t(c + 0x20);
    if (c >= 0x400 && c <= 0x40F)
        return char16_t(c + 0x50);
    return c;
}

// Which letters below U+2000 have an entry: most letters of Latin, Greek and Cyrillic names then
// skip the search.
constexpr char32_t MarkedBelow = 0x2000;
constexpr auto FullCaseFoldingMarks = [] {
    std::array<std::uint64_t, MarkedBelow / 64> marks{};
    for (const FullCaseFolding& entry : FullCaseFoldings) {
        if (entry.letter < MarkedBelow)
            marks[entry.letter / 64] |= std::uint64_t(1) << (entry.letter % 64);
    }
    return marks;
}();

const FullCaseFolding* fullCaseFolding(char32_t letter)
{
    if (letter < MarkedBelow ? (FullCaseFoldingMarks[letter / 64] >> (letter % 64) & 1) == 0
                             : letter > FullCaseFoldings.back().letter)
        return nullptr;
    const auto it = std::lower_bound(FullCaseFoldings.begin(), FullCaseFoldings.end(), letter,
        [](const FullCaseFolding& entry, char32_t key) { return entry.letter < key; });
    return it != FullCaseFoldings.end() && it->letter == letter ? &*it : nullptr;
}

// A text's full case folding, read one UTF-16 unit at a time: a comparison stops at the first
// difference instead of folding both names to their ends. A surrogate without its partner stays
// as it is, as ICU keeps it.
class FoldedUnits final
{
public:
    explicit FoldedUnits(QStringView text)
        : m_text(text.utf16())
        , m_end(text.utf16() + text.size())
    { }

    /// The next unit, or -1 at the end.
    int next()
    {
        if (m_pending < m_pendingEnd)
            return *m_pending++;
        if (m_text == m_end)
            return -1;
        const char16_t unit = *m_text++;
        if (foldsSimply(unit))
            return foldSimple(unit);
        char32_t letter = unit;
        if (QChar::isHighSurrogate(unit) && m_text != m_end && QChar::isLowSurrogate(*m_text))
            letter = QChar::surrogateToUcs4(unit, *m_text++);
        if (const FullCaseFolding* full = fullCaseFolding(letter)) {
            m_pending = full->folded;
            m_pendingEnd = std::find(std::begin(full->folded), std::end(full->folded), char16_t(0));
            return *m_pending++;
        }
        const char32_t folded = QChar::toCaseFolded(letter);
        if (!QChar::requiresSurrogates(folded))
            return int(folded);
        m_lowSurrogate = QChar::lowSurrogate(folded);
        m_pending = &m_lowSurrogate;
        m_pendingEnd = m_pending + 1;
        return QChar::highSurrogate(folded);
    }

private:
    const char16_t* m_text;
    const char16_t* m_end;
    // The rest of a letter that folds into more than one unit.
    const char16_t* m_pending = nullptr;
    const char16_t* m_pendingEnd = nullptr;
    char16_t m_lowSurrogate = 0;
};

bool sameFolding(QStringView left, QStringView right)
{
    FoldedUnits leftUnits(left);
    FoldedUnits rightUnits(right);
    for (;;) {
        const int unit = leftUnits.next();
        if (unit != rightUnits.next())
            return false;
        if (unit < 0)
            return true;
    }
}

} // namespace

bool sameName(QStringView left, QStringView right)
{
    // Up to the first letter that the quick folding does not know, both names fold letter by
    // letter to the same text; the rest is folded in full.
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t a = left[i].unicode();
        const char16_t b = right[i].unicode();
        if (!foldsSimply(a) || !foldsSimply(b))
            return sameFolding(left.sliced(i), right.sliced(i));
        if (foldSimple(a) != foldSimple(b))
            return false;
    }
    // The shorter name is all folded, and the rest of the longer one folds to at least one letter.
    return left.size() == right.size();
}

// FNV-1a over the units of the folding, fed by the quick folding and then the full one, so that
// no folded copy of the name is made: the section list hashes every header.
size_t foldedHash(QStringView name)
{
    std::uint64_t hash = 0xcbf29ce484222325;
    const auto add = [&hash](char16_t unit) { hash = (hash ^ unit) * 0x100000001b3; };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!foldsSimply(c)) {
            FoldedUnits rest(name.sliced(i));
            for (int unit = rest.next(); unit >= 0; unit = rest.next())
                add(char16_t(unit));
            break;
        }
        add(foldSimple(c));
    }
    return size_t(hash);
}

} // namespace vortak
