// SPDX-License-Identifier: GPL-3.0-or-later
// The name matching of config.ini against ICU's full case folding, which it replaced: the program
// does without ICU, this test alone links it.
#include "shell/settings/NameFolding.h"

#include <QTest>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

using namespace vortak;

namespace
{

const UChar* units(const QString& text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

bool icuSame(const QString& left, const QString& right)
{
    UErrorCode error = U_ZERO_ERROR;
    const int32_t order = u_strCaseCompare(
        units(left), int32_t(left.size()), units(right), int32_t(right.size()), U_FOLD_CASE_DEFAULT, &error);
    return U_SUCCESS(error) && order == 0;
}

using IcuStringCase = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, UErrorCode*);

// ICU's full mappings with the root locale, in one shape.
int32_t icuFold(UChar* out, int32_t capacity, const UChar* text, int32_t length, UErrorCode* error)
{
    return u_strFoldCase(out, capacity, text, length, U_FOLD_CASE_DEFAULT, error);
}
int32_t icuUpper(UChar* out, int32_t capacity, const UChar* text, int32_t length, UErrorCode* error)
{
    return u_strToUpper(out, capacity, text, length, "", error);
}
int32_t icuLower(UChar* out, int32_t capacity, const UChar* text, int32_t length, UErrorCode* error)
{
    return u_strToLower(out, capacity, text, length, "", error);
}

QString icuMapped(IcuStringCase map, const QString& text)
{
    QString out(text.size() * 3 + 4, QChar());
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length =
        map(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), units(text), int32_t(text.size()), &error);
    if (U_FAILURE(error))
        return {};
    out.resize(length);
    return out;
}

// A surrogate code point stays a lone surrogate, as a file's broken text would hold it.
QString letterText(char32_t letter)
{
    if (!QChar::requiresSurrogates(letter))
        return {QChar(char16_t(letter))};
    const QChar pair[] = {QChar(QChar::highSurrogate(letter)), QChar(QChar::lowSurrogate(letter))};
    return QString(pair, 2);
}

QString hex(const QString& text)
{
    QStringList codes;
    for (const QChar c : text)
        codes << QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
    return codes.join(u' ');
}

// Names that a letter's name is compared with: its foldings and case mappings by both libraries,
// and the first letter of its full folding ("s" for "ß"), which must not match alone.
std::vector<QString> relatedNames(char32_t letter, const QString& name)
{
    const QString folded = icuMapped(icuFold, name);
    std::vector<QString> names = {
        folded,
        icuMapped(icuUpper, name),
        icuMapped(icuLower, name),
        letterText(char32_t(u_foldCase(UChar32(letter), U_FOLD_CASE_DEFAULT))),
        letterText(char32_t(u_totitle(UChar32(letter)))),
        letterText(QChar::toCaseFolded(letter)),
        letterText(QChar::toUpper(letter)),
        letterText(QChar::toTitleCase(letter)),
    };
    if (!folded.isEmpty())
        names.emplace_back(folded.front());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace

class TestNameFolding final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesMatchAsUnderIcu_data();
    void namesMatchAsUnderIcu();
    void everyLetterMatchesAsUnderIcu();
};

void TestNameFolding::namesMatchAsUnderIcu_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("same");
    QTest::newRow("latin") << "saveLoadSettings"
                           << "SAVELOADSETTINGS" << true;
    QTest::newRow("cyrillic with yo") << "Ёжик"
                                      << "ёЖИК" << true;
    QTest::newRow("cyrillic differs") << "Ёжик"
                                      << "Ежик" << false;
    QTest::newRow("sharp s folds into two") << "Straße"
                                            << "STRASSE" << true;
    QTest::newRow("capital sharp s") << "STRAẞE"
                                     << "strasse" << true;
    QTest::newRow("sharp s is not one s") << "Straße"
                                          << "STRASE" << false;
    QTest::newRow("sharp s is not three") << "ß"
                                          << "sss" << false;
    QTest::newRow("longer after the sharp s") << "Straßen"
                                              << "STRASSE" << false;
    QTest::newRow("equal start, one longer") << "Вася"
                                             << "ВАСЯ1" << false;
    QTest::newRow("ligature") << "ﬀ"
                              << "FF" << true;
    QTest::newRow("greek with dialytika and tonos") << "ΐ" << QString::fromUtf16(u"\u03B9\u0308\u0301") << true;
    QTest::newRow("dotted capital i") << "İ" << QString::fromUtf16(u"i\u0307") << true;
    QTest::newRow("dotted capital i is no plain i") << "İ"
                                                    << "i" << false;
    QTest::newRow("dotless i is no i") << "ı"
                                       << "I" << false;
    QTest::newRow("final sigma") << "ΣΊΣΥΦΟΣ"
                                 << "σίσυφος" << true;
    QTest::newRow("deseret") << "Вася 𐐀𐐁"
                             << "ВАСЯ 𐐨𐐩" << true;
    QTest::newRow("deseret differs") << "𐐀𐐁"
                                     << "𐐨𐐨" << false;
    QTest::newRow("lone high surrogate") << QString(QChar(0xD801)) + u'A' << QString(QChar(0xD801)) + u'a' << true;
    QTest::newRow("lone surrogate is no letter") << QString(QChar(0xD801)) << "𐐨" << false;
    QTest::newRow("low surrogate first") << QString(QChar(0xDC00)) + QChar(0xD801) << "𐐨" << false;
}

void TestNameFolding::namesMatchAsUnderIcu()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, same);
    QCOMPARE(icuSame(left, right), same);
    QCOMPARE(sameName(left, right), same);
    QCOMPARE(sameName(right, left), same);
    if (same)
        QCOMPARE(foldedHash(left), foldedHash(right));
}

void TestNameFolding::everyLetterMatchesAsUnderIcu()
{
    // Each letter alone, and between letters of the quick folding, so that the full folding takes
    // over in the middle of a name.
    const QString before = QStringLiteral("Ёж");
    const QString beforeOtherCase = QStringLiteral("ёЖ");
    const QString after = QStringLiteral("Ик");
    const QString afterOtherCase = QStringLiteral("иК");
    QStringList failures;
    const auto check = [&](const QString& left, const QString& right) {
        const bool expected = icuSame(left, right);
        if (sameName(left, right) != expected || sameName(right, left) != expected)
            failures << QStringLiteral("%1 and %2: ICU says %3")
                            .arg(hex(left), hex(right), expected ? QStringLiteral("same") : QStringLiteral("not"));
        else if (expected && foldedHash(left) != foldedHash(right))
            failures << QStringLiteral("%1 and %2: hashes differ").arg(hex(left), hex(right));
    };
    for (char32_t letter = 0; letter <= 0x10FFFF; ++letter) {
        const QString name = letterText(letter);
        for (const QString& other : relatedNames(letter, name)) {
            check(name, other);
            check(before + name + after, beforeOtherCase + other + afterOtherCase);
        }
    }
    QVERIFY2(failures.isEmpty(),
        qPrintable(QString::number(failures.size()) + QStringLiteral(" differences, first: ")
            + failures.mid(0, 20).join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(TestNameFolding)

#include "TestNameFolding.moc"
