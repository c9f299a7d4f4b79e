// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/ReplyDecoding.h"

#include <QTest>

using namespace vortak;

// Checks how a charset name is taken from a Content-Type value and how a reply body is decoded
// with it. Each row of decode_data() feeds decode(), which tests the extracted name and the
// decoded text separately.
class TestReplyDecoding final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
};

void TestReplyDecoding::decode_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("text");

    const QString tyuryaga = QString::fromUtf8("Тюряга");
    // One byte per letter, six in all, where UTF-8 needs twelve; decoding with the wrong charset
    // cannot give the same text.
    const QByteArray cp1251("\xD2\xFE\xF0\xFF\xE3\xE0");
    QTest::newRow("no content type: UTF-8") << QByteArray() << tyuryaga.toUtf8() << QByteArray() << tyuryaga;
    QTest::newRow("declared windows-1251")
        << QByteArray("text/html; charset=windows-1251") << cp1251 << QByteArray("windows-1251") << tyuryaga;
    // The parameter name matches in any case, the quotes are dropped and the value ends before ";
    // format", but its own capital W is kept.
    QTest::newRow("quoted, upper case, more parameters")
        << QByteArray("text/html; CHARSET=\"Windows-1251\"; format=flowed") << cp1251 << QByteArray("Windows-1251")
        << tyuryaga;
    // The unknown name is still reported as written; only the decoding falls back to UTF-8.
    QTest::newRow("unknown charset: UTF-8")
        << QByteArray("text/html; charset=x-no-such") << tyuryaga.toUtf8() << QByteArray("x-no-such") << tyuryaga;
    QTest::newRow("empty charset: UTF-8")
        << QByteArray("text/html; charset=") << tyuryaga.toUtf8() << QByteArray() << tyuryaga;
    // 0xFF is never valid in UTF-8 and becomes U+FFFD, the bytes EF BF BD. The literals are split
    // because a following "b" would be read as another hex digit of the escape.
    QTest::newRow("malformed UTF-8 replaced") << QByteArray("text/html")
                                              << QByteArray("a\xFF"
                                                            "b")
                                              << QByteArray()
                                              << QString::fromUtf8("a\xEF\xBF\xBD"
                                                                   "b");
}

void TestReplyDecoding::decode()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, charset);
    QFETCH(QString, text);

    QCOMPARE(charsetOf(contentType), charset);
    QCOMPARE(decodeReplyBody(body, contentType), text);
}

QTEST_GUILESS_MAIN(TestReplyDecoding)
#include "TestReplyDecoding.moc"
