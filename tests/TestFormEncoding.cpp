// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/GameClient.h"
#include "api/HttpClient.h"

#include <QRegularExpression>
#include <QTest>

using namespace vortak;

// Checks how request arguments become a POST body, in separate stages: GameClient::formFields
// orders them and adds the signature, encodeFormFields turns "name=value" strings into bytes, and
// methodUrl builds the address. The encoding and address tests compare literal results. The order
// test draws a signature table first, because the signature is random and can only be compared
// with what that same table returns.
class TestFormEncoding final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encode_data();
    void encode();
    void fieldOrder_data();
    void fieldOrder();
    void methodUrl();
};

void TestFormEncoding::encode_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain fields") << QStringList{"user=123", "key=abc"} << QByteArray("user=123&key=abc");
    QTest::newRow("kept characters") << QStringList{"a=Az09*-._"} << QByteArray("a=Az09*-._");
    QTest::newRow("space") << QStringList{"text=a b"} << QByteArray("text=a+b");
    QTest::newRow("cyrillic") << QStringList{QString::fromUtf8("name=Вася Пупкин")}
                              << QByteArray("name=%D0%92%D0%B0%D1%81%D1%8F+%D0%9F%D1%83%D0%BF%D0%BA%D0%B8%D0%BD");
    // The tilde is encoded too, unlike in ordinary URL escaping. Only letters, digits and * - . _
    // pass unchanged, and a space becomes a plus sign.
    QTest::newRow("reserved characters") << QStringList{"a=&+%/~!'()"} << QByteArray("a=%26%2B%25%2F%7E%21%27%28%29");
    QTest::newRow("upper-case hex for control bytes") << QStringList{"a=\n\t"} << QByteArray("a=%0A%09");
    // The first equals sign separates name from value and stays; a later one belongs to the value
    // and becomes %3D.
    QTest::newRow("second equals in value") << QStringList{"a=b=c"} << QByteArray("a=b%3Dc");
    QTest::newRow("encoded name") << QStringList{QString::fromUtf8("имя x=1")} << QByteArray("%D0%B8%D0%BC%D1%8F+x=1");
    QTest::newRow("empty value") << QStringList{"sig=", "method=office"} << QByteArray("sig=&method=office");
    QTest::newRow("empty name") << QStringList{"=x"} << QByteArray("=x");
    QTest::newRow("no equals, encoded whole") << QStringList{"plain text&more"} << QByteArray("plain+text%26more");
    // An empty field is not dropped: it still gets its separators, which gives two ampersands in a
    // row.
    QTest::newRow("empty field") << QStringList{"a=1", "", "b=2"} << QByteArray("a=1&&b=2");
    QTest::newRow("no fields") << QStringList{} << QByteArray();
}

void TestFormEncoding::encode()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, expected);
    QCOMPARE(encodeFormFields(fields), expected);
}

void TestFormEncoding::fieldOrder_data()
{
    // The expected fields are written out; "sig=SIG" stands for the method's drawn signature.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("three arguments") << QStringList{"42", "k", "office"}
                                     << QStringList{"user=42", "key=k", "sig=SIG", "method=office"};
    QTest::newRow("extras keep order") << QStringList{"42", "k", "getBoss", "boss_id=3", "b=1",
        "a=2"} << QStringList{"user=42", "key=k", "sig=SIG", "method=getBoss", "boss_id=3", "b=1", "a=2"};
    // For this method the sig field is still sent, with an empty value, so the position of the
    // fields after it does not shift.
    QTest::newRow("method without signature") << QStringList{"42", "k", "getTakeData", "x=1"}
                                              << QStringList{"user=42", "key=k", "sig=", "method=getTakeData", "x=1"};
}

void TestFormEncoding::fieldOrder()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);

    SignatureTable table;
    // Draws the signatures. The same table object must serve formFields and the getSig comparison
    // below, as another draw would give other values.
    table.generateSig();
    const QStringList fields = GameClient::formFields(args, table);
    // This is -1 for the row whose expected list has an empty sig; the block is then skipped and
    // the lists are compared as written.
    const qsizetype sigAt = expected.indexOf("sig=SIG");
    if (sigAt >= 0) {
        QVERIFY(QRegularExpression("^sig=[0-9a-e]{32}$").match(fields.value(sigAt)).hasMatch());
        QCOMPARE(fields.value(sigAt), "sig=" + table.getSig(args[2]));
        // Puts the drawn value in place of the marker once it has been checked, so that one
        // comparison covers all the fields and their order.
        expected[sigAt] = fields.value(sigAt);
    }
    QCOMPARE(fields, expected);
}

void TestFormEncoding::methodUrl()
{
    QCOMPARE(GameClient::methodUrl("127.0.0.1:8080", "getInfo"),
        QStringLiteral("http://127.0.0.1:8080/prison/universal.php?getInfo"));
}

QTEST_GUILESS_MAIN(TestFormEncoding)
#include "TestFormEncoding.moc"
