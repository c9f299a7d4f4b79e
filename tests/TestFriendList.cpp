// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/ReplyParsing.h"
#include "game/FriendList.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vortak;

namespace
{
// Checks FriendList::load against a plain reference that cuts the same reply record by record.
// referenceWalk collects its result in a Walk, and the data-driven and random tests require the
// same count, ids and ratings from the list. The remaining tests use fixed replies built with
// record and check what such a comparison does not show: reading by position, what a second load
// leaves behind, and the stop at Capacity. The walk's lists count from 0 and FriendList from 1, so
// the comparisons pair index i with position i + 1.
struct Walk
{
    int n = 0;
    QStringList ids;
    QStringList ratings;
};

// The walk through the reply: cut the first record's values out of the rest
// with Pars1 (searches from the start), then delete up to and including the first "}".
Walk referenceWalk(QString reply)
{
    Walk walk;
    // A rest of ten characters or fewer ends the walk, so the "]" left after the last record is
    // not counted as another piece.
    while (reply.size() > 10) {
        // Adding 1 turns "not found" (-1) into 0 and otherwise gives the length to delete, brace
        // included. It is at least 1 past the check, so each round shortens the reply and the loop
        // ends.
        const qsizetype brace = reply.indexOf(u'}') + 1;
        if (brace == 0)
            break;
        // A piece counts by its brace alone, even when it holds neither key.
        ++walk.n;
        // Both cuts search the whole rest, not just the text before the brace, so a piece without
        // keys can pick up the values of a later record. They must run before the removal below.
        walk.ids << Pars1(reply, QStringLiteral("\"uid\":\""), QStringLiteral("\",\"rating\""));
        walk.ratings << Pars1(reply, QStringLiteral("\"rating\":\""), QStringLiteral("\"}"));
        reply.remove(0, brace);
    }
    return walk;
}

QString record(const QString& uid, const QString& rating)
{
    return QStringLiteral("{\"uid\":\"") + uid + QStringLiteral("\",\"rating\":\"") + rating + QStringLiteral("\"}");
}
} // namespace

class TestFriendList final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeFriends();
    void sameAsTheRecordWalk_data();
    void sameAsTheRecordWalk();
    void randomPiecesMatchTheRecordWalk();
    void laterLoadLeavesTheTail();
    void capacityStopsTheWalk();
};

void TestFriendList::threeFriends()
{
    const QString reply = QLatin1Char('[') + record(QStringLiteral("11"), QStringLiteral("5")) + QLatin1Char(',')
        + record(QStringLiteral("12"), QStringLiteral("7")) + QLatin1Char(',')
        + record(QStringLiteral("13"), QStringLiteral("0")) + QLatin1Char(']');
    FriendList list;
    QCOMPARE(list.load(reply), 3);
    QCOMPARE(list.id(1), QStringLiteral("11"));
    QCOMPARE(list.id(2), QStringLiteral("12"));
    QCOMPARE(list.id(3), QStringLiteral("13"));
    QCOMPARE(list.rating(1), QStringLiteral("5"));
    QCOMPARE(list.rating(2), QStringLiteral("7"));
    QCOMPARE(list.rating(3), QStringLiteral("0"));
    // Positions start at 1: 0, an unfilled position and one past Capacity all read as an empty
    // string.
    QCOMPARE(list.id(4), QString());
    QCOMPARE(list.id(0), QString());
    QCOMPARE(list.id(FriendList::Capacity + 1), QString());
}

void TestFriendList::sameAsTheRecordWalk_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QString() << 0;
    // The walk needs more than ten characters: this reply has exactly ten, and the next row's
    // added "[" makes eleven and so one piece.
    QTest::newRow("ten characters hold nothing") << QStringLiteral("{\"uid\":\"1}") << 0;
    QTest::newRow("eleven characters are one piece") << QStringLiteral("[{\"uid\":\"1}") << 1;
    QTest::newRow("no brace ends the walk") << QStringLiteral("[\"uid\":\"11\",\"rating\":\"5\"") << 0;
    QTest::newRow("piece without keys") << (QStringLiteral("[{\"name\":\"x\",\"age\":\"3\"},")
        + record(QStringLiteral("9"), QStringLiteral("4")) + QLatin1Char(']'))
                                        << 2;
    QTest::newRow("keys of a later record") << (QStringLiteral("[{\"a\":\"bbbbbbbbbbbbbb\"},")
        + record(QStringLiteral("21"), QStringLiteral("8")) + QLatin1Char(']'))
                                            << 2;
    // The first "} here stands before the rating key, so the end mark precedes the start mark in
    // the first round. Deleting through that brace leaves a second piece with both keys in order.
    QTest::newRow("rating end before rating") << QStringLiteral("{\"x\":\"\"}\"uid\":\"5\",\"rating\":\"6\"}]") << 2;
    QTest::newRow("short rest after the last record")
        << (record(QStringLiteral("1"), QStringLiteral("2")) + QStringLiteral("]   ")) << 1;
    // The first brace closes the inner object, and the two characters left are too short for
    // another round. The mark "} that ends a rating occurs nowhere in this reply.
    QTest::newRow("nested braces") << QStringLiteral("[{\"uid\":\"7\",\"rating\":\"3\",\"m\":{\"q\":1}}]") << 1;
}

void TestFriendList::sameAsTheRecordWalk()
{
    QFETCH(QString, reply);
    QFETCH(int, count);
    const Walk expected = referenceWalk(reply);
    // Checks the table's own count against the reference first; a mismatch ends the test here,
    // before the loop could index past the walk's lists.
    QCOMPARE(expected.n, count);
    FriendList list;
    QCOMPARE(list.load(reply), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(list.id(i + 1), expected.ids.at(i));
        QCOMPARE(list.rating(i + 1), expected.ratings.at(i));
    }
}

void TestFriendList::randomPiecesMatchTheRecordWalk()
{
    // Replies glued from the pieces that make the walk take its odd turns.
    const QStringList pieces{QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("\"uid\":\""),
        QStringLiteral("\",\"rating\""), QStringLiteral("\"rating\":\""), QStringLiteral("\"}"), QStringLiteral("12"),
        QStringLiteral(","), QStringLiteral("abcdef"), QStringLiteral("["), QStringLiteral("]")};
    // The fixed seed gives the same replies on every run, so a failure can be repeated.
    QRandomGenerator random(20261222);
    for (int round = 0; round < 3000; ++round) {
        QString reply;
        // The upper bound is exclusive: 1 to 39 pieces.
        const int length = random.bounded(1, 40);
        for (int i = 0; i < length; ++i)
            reply += pieces.at(random.bounded(pieces.size()));
        const Walk expected = referenceWalk(reply);
        FriendList list;
        QCOMPARE(list.load(reply), expected.n);
        for (int i = 0; i < expected.n; ++i) {
            QCOMPARE(list.id(i + 1), expected.ids.at(i));
            QCOMPARE(list.rating(i + 1), expected.ratings.at(i));
        }
    }
}

void TestFriendList::laterLoadLeavesTheTail()
{
    FriendList list;
    QString three = QStringLiteral("[");
    for (int i = 1; i <= 3; ++i)
        three += record(QString::number(100 + i), QString::number(i)) + QLatin1Char(',');
    three += QLatin1Char(']');
    QCOMPARE(list.load(three), 3);
    const QString one = QLatin1Char('[') + record(QStringLiteral("7"), QStringLiteral("70")) + QLatin1Char(']');
    // Loading one record overwrites position 1 only; positions 2 and 3 keep 102 and rating 3 from
    // the first load. The returned count, not the stored values, tells how many entries belong to
    // the latest reply.
    QCOMPARE(list.load(one), 1);
    QCOMPARE(list.id(1), QStringLiteral("7"));
    QCOMPARE(list.id(2), QStringLiteral("102"));
    QCOMPARE(list.rating(3), QStringLiteral("3"));
    // An empty reply returns 0 and clears nothing, so position 1 still reads 7.
    QCOMPARE(list.load(QString()), 0);
    QCOMPARE(list.id(1), QStringLiteral("7"));
}

void TestFriendList::capacityStopsTheWalk()
{
    QString reply = QStringLiteral("[");
    // Five records more than fit. The ids run from 1 in order, so the last one kept must equal
    // Capacity itself. The reference walk has no such limit and would count all of them, hence the
    // fixed expectations here.
    for (int i = 1; i <= FriendList::Capacity + 5; ++i)
        reply += record(QString::number(i), QString::number(i % 50)) + QLatin1Char(',');
    reply += QLatin1Char(']');
    FriendList list;
    QCOMPARE(list.load(reply), FriendList::Capacity);
    QCOMPARE(list.id(FriendList::Capacity), QString::number(FriendList::Capacity));
    QCOMPARE(list.rating(1), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestFriendList)
#include "TestFriendList.moc"
