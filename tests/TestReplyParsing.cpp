// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/ReplyParsing.h"

#include <QTest>

using namespace vortak;

// Checks the text helpers for server replies: cutting a value out of tags or between two markers,
// decoding percent escapes, and formatting seconds as a clock time. Each test function runs once
// per row of its matching _data() function. The extraction helpers answer odd input with some
// text, often empty, and those results are pinned exactly. The decoder and the time formatter
// throw ParseError instead, so their bad input has separate test functions.
class TestReplyParsing final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pars_data();
    void pars();
    void pars1_data();
    void pars1();
    void ansiToStr_data();
    void ansiToStr();
    void ansiToStrFails_data();
    void ansiToStrFails();
    void secToTime_data();
    void secToTime();
    void secToTimeFails_data();
    void secToTimeFails();
};

void TestReplyParsing::pars_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");

    QTest::newRow("value") << "<result>1</result><money>250</money>"
                           << "money"
                           << "250";
    QTest::newRow("first of several") << "<a>1</a><a>2</a>"
                                      << "a"
                                      << "1";
    QTest::newRow("empty value") << "<money></money>"
                                 << "money"
                                 << "";
    QTest::newRow("tag missing") << "<result>1</result>"
                                 << "money"
                                 << "";
    QTest::newRow("empty reply") << ""
                                 << "money"
                                 << "";
    // Without a closing tag the result is empty, not the rest of the reply.
    QTest::newRow("closing tag missing") << "<money>250"
                                         << "money"
                                         << "";
    // The first closing tag in the whole reply is used, not the first one after the opening tag.
    // It stands before the value, so the range is empty although a complete pair follows.
    QTest::newRow("closing before opening") << "</money><money>250</money>"
                                            << "money"
                                            << "";
    QTest::newRow("cyrillic value") << QString::fromUtf8("<name>Вася</name>") << "name" << QString::fromUtf8("Вася");
    // An opening tag with attributes is not found; the closing tag alone yields the reply's head
    // from position Length(Word) + 2 on.
    QTest::newRow("opening with attributes") << "<money id=\"1\">250</money>"
                                             << "money"
                                             << " id=\"1\">250";
    // The start is again position 7, but the closing tag is already at position 3, which leaves
    // nothing to return.
    QTest::newRow("only closing, empty range") << "ab</money>"
                                               << "money"
                                               << "";
    // The search word includes the ">", so "<money>" does not match inside "<moneyBox>".
    QTest::newRow("name is a prefix of another") << "<moneyBox>7</moneyBox><money>3</money>"
                                                 << "money"
                                                 << "3";
}

void TestReplyParsing::pars()
{
    QFETCH(QString, reply);
    QFETCH(QString, word);
    QFETCH(QString, expected);
    QCOMPARE(Pars(reply, word), expected);
}

void TestReplyParsing::pars1_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("beg");
    QTest::addColumn<QString>("fin");
    QTest::addColumn<QString>("expected");

    QTest::newRow("between") << "id=42&name=x"
                             << "id="
                             << "&"
                             << "42";
    // The end marker is searched from the start of the text. The first ";" is at position 4 and
    // the value would start at 7, so the result is empty and not "6".
    QTest::newRow("fin also before beg") << "a=5;b=6;"
                                         << "b="
                                         << ";"
                                         << "";
    QTest::newRow("fin missing") << "a=5"
                                 << "a="
                                 << ";"
                                 << "";
    // A missing start marker counts as position 0, yet its length is still added: 0 + 3 starts at
    // the third letter, and the first "o" is at 5, which gives "ll".
    QTest::newRow("beg missing") << "hello world"
                                 << "xyz"
                                 << "o"
                                 << "ll";
    // The expected text fits a start of 0 + 0 and a count of 3 - 0, with a start below 1 treated
    // as the first letter: "hel", not "he".
    QTest::newRow("beg empty") << "hello"
                               << ""
                               << "l"
                               << "hel";
    QTest::newRow("both empty") << "hello"
                                << ""
                                << ""
                                << "";
    QTest::newRow("adjacent") << "[]"
                              << "["
                              << "]"
                              << "";
}

void TestReplyParsing::pars1()
{
    QFETCH(QString, text);
    QFETCH(QString, beg);
    QFETCH(QString, fin);
    QFETCH(QString, expected);
    QCOMPARE(Pars1(text, beg, fin), expected);
}

void TestReplyParsing::ansiToStr_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "Vasya_1990"
                           << "Vasya_1990";
    QTest::newRow("plus") << "a+b"
                          << "a b";
    // Each escape is one byte, not one character. The bytes must be collected and decoded as UTF-8
    // together; %D0%92 is the single letter "В".
    QTest::newRow("cyrillic upper hex") << "%D0%92%D0%B0%D1%81%D1%8F" << QString::fromUtf8("Вася");
    QTest::newRow("cyrillic lower hex") << "%d0%92%d0%b0%d1%81%d1%8f" << QString::fromUtf8("Вася");
    QTest::newRow("double percent") << "100%%"
                                    << "100%";
    // The plus that comes from %2B stays a plus, so the replacement of "+" by a space must not run
    // over decoded output.
    QTest::newRow("escaped space and plus") << "a%20b%2Bc"
                                            << "a b+c";
    // Decoding ends at the zero character. The invalid "%zz" behind it is never reached, otherwise
    // this row would throw.
    QTest::newRow("stops at zero") << QStringLiteral("ab") + QChar(0) + QStringLiteral("%zz") << "ab";
    QTest::newRow("empty") << ""
                           << "";
}

void TestReplyParsing::ansiToStr()
{
    QFETCH(QString, encoded);
    QFETCH(QString, expected);
    QCOMPARE(ANSItoStr(encoded), expected);
}

void TestReplyParsing::ansiToStrFails_data()
{
    QTest::addColumn<QString>("encoded");

    // An escape needs two hex digits; this row has none left and the next has only one.
    QTest::newRow("trailing percent") << "abc%";
    QTest::newRow("one digit at end") << "abc%4";
    QTest::newRow("first not hex") << "%G1";
    QTest::newRow("second not hex") << "%4G";
    // A general number parser could accept "-1", so both characters must be checked as hex digits.
    QTest::newRow("sign is not hex") << "%-1";
}

void TestReplyParsing::ansiToStrFails()
{
    QFETCH(QString, encoded);
    QVERIFY_THROWS_EXCEPTION(ParseError, ANSItoStr(encoded));
}

void TestReplyParsing::secToTime_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("expected");

    // Minutes and seconds are padded to two digits, hours are not.
    QTest::newRow("zero") << "0"
                          << "0:00:00";
    QTest::newRow("seconds") << "59"
                             << "0:00:59";
    QTest::newRow("minutes") << "125"
                             << "0:02:05";
    QTest::newRow("last second of an hour") << "3599"
                                            << "0:59:59";
    QTest::newRow("ten hours") << "36000"
                               << "10:00:00";
    // Hours do not wrap into days: 90000 / 3600 is 25.
    QTest::newRow("a day and an hour") << "90000"
                                       << "25:00:00";
    QTest::newRow("plus sign") << "+61"
                               << "0:01:01";
    // The minus sign counts towards the two-character width, so "-5" gets no zero in front.
    QTest::newRow("negative seconds") << "-5"
                                      << "0:00:-5";
    // Division truncates towards zero and the remainder keeps the sign: -65 is -1 minute and -5
    // seconds, so both parts show a minus.
    QTest::newRow("negative minutes") << "-65"
                                      << "0:-1:-5";
    // -3670 is -1 hour with -70 left over, which is -1 minute and -10 seconds.
    QTest::newRow("negative two-digit parts") << "-3670"
                                              << "-1:-1:-10";
}

void TestReplyParsing::secToTime()
{
    QFETCH(QString, seconds);
    QFETCH(QString, expected);
    QCOMPARE(SecToTime(seconds), expected);
}

void TestReplyParsing::secToTimeFails_data()
{
    QTest::addColumn<QString>("seconds");

    QTest::newRow("empty") << "";
    QTest::newRow("word") << "abc";
    QTest::newRow("trailing letters") << "12a";
    QTest::newRow("fraction") << "1.5";
    QTest::newRow("sign only") << "-";
    // Exceeds a 64-bit integer; it must throw and not wrap to some other time.
    QTest::newRow("too large") << "99999999999999999999999";
}

void TestReplyParsing::secToTimeFails()
{
    QFETCH(QString, seconds);
    // Passes only if ParseError is thrown; returning normally or throwing an unrelated type fails
    // the row.
    QVERIFY_THROWS_EXCEPTION(ParseError, SecToTime(seconds));
}

QTEST_GUILESS_MAIN(TestReplyParsing)
#include "TestReplyParsing.moc"
