// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/ReplyParsing.h"
#include "friends/FriendRequests.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vortak;

namespace
{
// The count as the reply gives it: Pars the first response element, then cut the
// rest behind its first "</response>".
int referenceCount(QString rest)
{
    int num = 0;
    for (;;) {
        const QString element = Pars(rest, QStringLiteral("response"));
        // Empty means either that no element was found or that the element has nothing inside.
        // Both end the count, so successes behind an empty element are not seen.
        if (element.isEmpty())
            return num;
        // Compared as text, not as a number, so "00" is no success and a missing code does not
        // match either.
        if (Pars(element, QStringLiteral("code")) == u"0")
            ++num;
        // 11 is the length of the closing tag. The cut falls behind the first closing tag in the
        // rest, even if that one stands ahead of the element just read.
        rest.remove(0, rest.indexOf(QStringLiteral("</response>")) + 11);
    }
}

QString response(const QString& code, const QString& inside = {})
{
    return QStringLiteral("<response>") + inside + QStringLiteral("<code>") + code
        + QStringLiteral("</code></response>");
}
} // namespace

// Covers the two calculations behind sending presents: which present id belongs to a level, and
// how many successes a reply reports. The count is checked twice, against hand-written numbers
// and, for random tag sequences, against referenceCount, which walks the reply element by element.
// The order and nesting of tags matter, so the counter under test has to follow that walk even on
// malformed replies.
class TestFriendRequests final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presentIdByLevel_data();
    void presentIdByLevel();
    void presentReplies_data();
    void presentReplies();
    void randomRepliesCountAsTheElementWalk();
};

// Rows sit on both sides of each step: up to 1 gives 1, 2 to 10 gives 2, 11 to 30 gives 3, 31 to
// 50 gives 4, and from 51 on it is 5. Level 0 is treated like level 1.
void TestFriendRequests::presentIdByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("pid");
    QTest::newRow("before the first refresh") << 0 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("10") << 10 << 2;
    QTest::newRow("11") << 11 << 3;
    QTest::newRow("30") << 30 << 3;
    QTest::newRow("31") << 31 << 4;
    QTest::newRow("50") << 50 << 4;
    QTest::newRow("51") << 51 << 5;
    QTest::newRow("200") << 200 << 5;
}

void TestFriendRequests::presentIdByLevel()
{
    QFETCH(int, level);
    QFETCH(int, pid);
    QCOMPARE(FriendRequests::presentId(level), pid);
}

void TestFriendRequests::presentReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("successes");
    const QString three = response(QStringLiteral("0")) + response(QStringLiteral("5")) + response(QStringLiteral("0"));
    QTest::newRow("0, 5, 0 back to back") << three << 2;
    // Wrapping tags, line breaks, stray text and a uid before the code must not change the count
    // of 2.
    QTest::newRow("0, 5, 0 with text between") << (QStringLiteral("<result>")
        + response(QStringLiteral("0"), QStringLiteral("<uid>7</uid>")) + QStringLiteral("\n ")
        + response(QStringLiteral("5")) + QStringLiteral("junk") + response(QStringLiteral("0"))
        + QStringLiteral("</result>")) << 2;
    QTest::newRow("failed request") << QString() << 0;
    QTest::newRow("no response element") << QStringLiteral("<code>0</code>") << 0;
    QTest::newRow("code missing") << QStringLiteral("<response><uid>1</uid></response>") << 0;
    // The third element is a success but stands behind the empty one, so only the first is
    // counted.
    QTest::newRow("empty element ends the count")
        << (response(QStringLiteral("0")) + QStringLiteral("<response></response>") + response(QStringLiteral("0")))
        << 1;
    // Without a closing tag the last element does not count, although its code is complete.
    QTest::newRow("unclosed last element")
        << (response(QStringLiteral("0")) + QStringLiteral("<response><code>0</code>")) << 1;
    QTest::newRow("code 00 is no success") << response(QStringLiteral("00")) << 0;
    QString fifty;
    // Positions 3, 13, 23, 33 and 43 fail, which leaves 45 successes out of 50.
    for (int i = 0; i < 50; ++i)
        fifty += response(i % 10 == 3 ? QStringLiteral("5") : QStringLiteral("0"));
    QTest::newRow("a block of fifty") << fifty << 45;
}

void TestFriendRequests::presentReplies()
{
    QFETCH(QString, reply);
    QFETCH(int, successes);
    // The model has to give the hand-written number too; otherwise the random comparison below
    // would prove nothing.
    QCOMPARE(referenceCount(reply), successes);
    QCOMPARE(FriendRequests::countPresentReplies(reply), successes);
}

void TestFriendRequests::randomRepliesCountAsTheElementWalk()
{
    // Replies glued from the pieces that make the walk take its odd turns (a closing tag before
    // its opening one, an element without a code, nested tags).
    const QStringList pieces{QStringLiteral("<response>"), QStringLiteral("</response>"), QStringLiteral("<code>"),
        QStringLiteral("</code>"), QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("x"),
        QStringLiteral("<response"), QStringLiteral(">")};
    // The fixed seed keeps the 5000 replies the same in every run.
    QRandomGenerator random(20261222);
    for (int round = 0; round < 5000; ++round) {
        QString reply;
        const int length = random.bounded(1, 30);
        for (int i = 0; i < length; ++i)
            reply += pieces.at(random.bounded(pieces.size()));
        QCOMPARE(FriendRequests::countPresentReplies(reply), referenceCount(reply));
    }
}

QTEST_GUILESS_MAIN(TestFriendRequests)
#include "TestFriendRequests.moc"
