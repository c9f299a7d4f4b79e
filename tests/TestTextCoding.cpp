// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/QueueFile.h"
#include "shell/settings/IniDocument.h"
#include "shell/text/TextCoding.h"

#include <QTest>

using namespace vortak;

// Lets QTest store the enumeration in a table column and fetch it again. The macro has to stand
// outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(vortak::TextCoding)

namespace
{
// Bytes as written, zero bytes included.
template <qsizetype N> QByteArray raw(const char (&bytes)[N])
{
    // N counts the literal's closing zero, so "a\x00\xCA" has N = 4 and gives 3 bytes. Without the
    // explicit length QByteArray would stop at the first zero byte.
    return QByteArray(bytes, N - 1);
}

// Joins the parts around a real zero character: "a" and "К" give a string of three characters.
QString withZero(QStringView before, QStringView after)
{
    return before.toString() + QChar(0) + after.toString();
}
} // namespace

// Feeds the same bytes to the config reader and to the queue reader, and checks text, detected
// coding and the bytes written back for both. The table puts the two results side by side, since
// the readers differ on zero bytes, a repeated mark, a cut UTF-16 character and text that is pure
// ASCII.
class TestTextCoding final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothReaders_data();
    void bothReaders();
};

// One file's bytes as each reader takes them, and the bytes each writes back of what it read: the
// config reader with every option off, the queue reader with its own.
void TestTextCoding::bothReaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("configText");
    QTest::addColumn<TextCoding>("configCoding");
    QTest::addColumn<QByteArray>("configBytes");
    QTest::addColumn<QString>("queueText");
    QTest::addColumn<TextCoding>("queueCoding");
    QTest::addColumn<QByteArray>("queueBytes");

    // Expected of the queue reader wherever the bytes it looks at are pure ASCII or none at all;
    // the config reader answers UTF-8 for an empty or pure ASCII file.
    const TextCoding system = systemTextCoding();
    const QString kirpich = QStringLiteral("Кирпич");
    const QByteArray kirpichUtf8 = kirpich.toUtf8();
    const QByteArray kirpich1251 = raw("\xCA\xE8\xF0\xEF\xE8\xF7");
    const QByteArray mark = raw("\xEF\xBB\xBF");
    // The same character that the mark encodes, here as text: in UTF-8 it becomes the three bytes
    // EF BB BF.
    const QString feff(QChar(0xFEFF));

    QTest::newRow("empty") << QByteArray() << QString() << TextCoding::Utf8 << QByteArray() << QString() << system
                           << QByteArray();
    QTest::newRow("pure ASCII") << raw("a=1") << QStringLiteral("a=1") << TextCoding::Utf8 << raw("a=1")
                                << QStringLiteral("a=1") << system << raw("a=1");
    QTest::newRow("UTF-8") << kirpichUtf8 << kirpich << TextCoding::Utf8 << kirpichUtf8 << kirpich << TextCoding::Utf8
                           << kirpichUtf8;
    // The mark is not part of the text; it is remembered in the coding, and that is how it returns
    // when the text is written.
    QTest::newRow("UTF-8 with its mark") << mark + kirpichUtf8 << kirpich << TextCoding::Utf8WithMark
                                         << mark + kirpichUtf8 << kirpich << TextCoding::Utf8WithMark
                                         << mark + kirpichUtf8;
    // The config reader drops both marks and writes one, so 18 bytes become 15. The queue reader
    // removes only the first and keeps the second as a character, which brings back all 18.
    QTest::newRow("U+FEFF at the start after a UTF-8 mark")
        << mark + mark + kirpichUtf8 << kirpich << TextCoding::Utf8WithMark << mark + kirpichUtf8 << feff + kirpich
        << TextCoding::Utf8WithMark << mark + mark + kirpichUtf8;
    QTest::newRow("UTF-16 LE") << raw("\xFF\xFE\x1A\x04\x61\x00") << QStringLiteral("Кa") << TextCoding::Utf16LE
                               << raw("\xFF\xFE\x1A\x04\x61\x00") << QStringLiteral("Кa") << TextCoding::Utf16LE
                               << raw("\xFF\xFE\x1A\x04\x61\x00");
    QTest::newRow("U+FEFF at the start after a UTF-16 BE mark")
        << raw("\xFE\xFF\xFE\xFF\x04\x1A") << QStringLiteral("К") << TextCoding::Utf16BE << raw("\xFE\xFF\x04\x1A")
        << feff + QStringLiteral("К") << TextCoding::Utf16BE << raw("\xFE\xFF\xFE\xFF\x04\x1A");
    // The config reader turns the odd byte 41 into U+FFFD, so 5 bytes read become 6 written. The
    // queue reader drops it and writes 4.
    QTest::newRow("half a UTF-16 character at the end")
        << raw("\xFF\xFE\x1A\x04\x41") << QStringLiteral("К\uFFFD") << TextCoding::Utf16LE
        << raw("\xFF\xFE\x1A\x04\xFD\xFF") << QStringLiteral("К") << TextCoding::Utf16LE << raw("\xFF\xFE\x1A\x04");
    // With no whole character before it, the odd byte yields no U+FFFD in the config reader
    // either, and only the mark is written back.
    QTest::newRow("a lone byte after a UTF-16 mark")
        << raw("\xFF\xFE\x41") << QString() << TextCoding::Utf16LE << raw("\xFF\xFE") << QString()
        << TextCoding::Utf16LE << raw("\xFF\xFE");
    // CA opens a two-byte UTF-8 sequence, but E8 cannot continue one, so the bytes are not UTF-8
    // and are read as one letter each.
    QTest::newRow("Windows-1251") << kirpich1251 << kirpich << TextCoding::Windows1251 << kirpich1251 << kirpich
                                  << TextCoding::Windows1251 << kirpich1251;
    // A letter in UTF-8, then a byte that UTF-8 never has: the whole text is in the code page.
    QTest::newRow("invalid UTF-8") << raw("\xD0\x9A\xFF") << QStringLiteral("Рљя") << TextCoding::Windows1251
                                   << raw("\xD0\x9A\xFF") << QStringLiteral("Рљя") << TextCoding::Windows1251
                                   << raw("\xD0\x9A\xFF");
    // These bytes would stand for U+D800, which UTF-8 does not allow, so they are read as three
    // separate code page characters.
    QTest::newRow("a surrogate in UTF-8 form")
        << raw("\xED\xA0\x80") << QStringLiteral("н\u00A0Ђ") << TextCoding::Windows1251 << raw("\xED\xA0\x80")
        << QStringLiteral("н\u00A0Ђ") << TextCoding::Windows1251 << raw("\xED\xA0\x80");
    // The queue reader ends the text at the zero byte, and what follows decides nothing.
    QTest::newRow("zero byte before a byte that UTF-8 never has")
        << raw("\xD0\x9A\x00\xFF") << withZero(u"Рљ", u"я") << TextCoding::Windows1251 << raw("\xD0\x9A\x00\xFF")
        << QStringLiteral("К") << TextCoding::Utf8 << raw("\xD0\x9A");
    // The byte after the zero decides for the config reader only. The queue reader sees a plain
    // "a", the same as a pure ASCII file.
    QTest::newRow("zero byte after ASCII") << raw("a\x00\xCA") << withZero(u"a", u"К") << TextCoding::Windows1251
                                           << raw("a\x00\xCA") << QStringLiteral("a") << system << raw("a");
    // For the queue reader the text ends before it begins, with the same result as an empty file.
    QTest::newRow("zero byte first") << raw("\x00\xCA") << withZero(u"", u"К") << TextCoding::Windows1251
                                     << raw("\x00\xCA") << QString() << system << QByteArray();
    // A mark settles the coding, so the bad byte FF becomes U+FFFD instead of switching to the
    // code page, and 6 bytes become 8. The literals are split because "a" is a hex digit and would
    // otherwise join the escape \xBF.
    QTest::newRow("zero byte after a UTF-8 mark") << raw("\xEF\xBB\xBF"
                                                         "a\x00\xFF")
                                                  << withZero(u"a", u"\uFFFD") << TextCoding::Utf8WithMark
                                                  << raw("\xEF\xBB\xBF"
                                                         "a\x00\xEF\xBF\xBD")
                                                  << QStringLiteral("a") << TextCoding::Utf8WithMark
                                                  << raw("\xEF\xBB\xBF"
                                                         "a");
    // Only a whole zero character, 00 00, ends the queue text. The single zero byte inside "A", 41
    // 00, does not.
    QTest::newRow("zero character in UTF-16") << raw("\xFF\xFE\x41\x00\x00\x00\x42\x00") << withZero(u"A", u"B")
                                              << TextCoding::Utf16LE << raw("\xFF\xFE\x41\x00\x00\x00\x42\x00")
                                              << QStringLiteral("A") << TextCoding::Utf16LE << raw("\xFF\xFE\x41\x00");
}

void TestTextCoding::bothReaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, configText);
    QFETCH(TextCoding, configCoding);
    QFETCH(QByteArray, configBytes);
    QFETCH(QString, queueText);
    QFETCH(TextCoding, queueCoding);
    QFETCH(QByteArray, queueBytes);

    const DecodedText config = decodeText(bytes);
    QCOMPARE(config.text, configText);
    QCOMPARE(config.coding, configCoding);
    // Detection alone must give the same answer as full decoding; the queue options are checked
    // the same way below.
    QCOMPARE(detectTextCoding(bytes), configCoding);
    QCOMPARE(encodeText(config.text, config.coding), configBytes);
    // Starts from a value that is wrong for the UTF-8 and UTF-16 rows, so there the comparison
    // shows that the call really wrote its result.
    IniDocument::Encoding iniCoding = IniDocument::Encoding::Windows1251;
    QCOMPARE(IniDocument::decodeText(bytes, &iniCoding), configText);
    QCOMPARE(iniCoding, configCoding);

    const DecodedText queue = decodeText(bytes, QueueFileReading);
    QCOMPARE(queue.text, queueText);
    QCOMPARE(queue.coding, queueCoding);
    QCOMPARE(detectTextCoding(bytes, QueueFileReading), queueCoding);
    QCOMPARE(encodeText(queue.text, queue.coding), queueBytes);
    const QueueFileText lines = readQueueLines(bytes);
    // No row contains a line break, so a text that is not empty is exactly one line. An empty text
    // must give no lines rather than one empty line.
    QCOMPARE(lines.lines, queueText.isEmpty() ? QStringList() : QStringList{queueText});
    QCOMPARE(lines.encoding, queueCoding);
}

QTEST_GUILESS_MAIN(TestTextCoding)
#include "TestTextCoding.moc"
