// SPDX-License-Identifier: GPL-3.0-or-later
// The numbered last lines of an account's log: which go when it is full, by count or by text, and
// that the kept ones read back exactly, also after the buffer has been compacted many times.
#include "web/LogRing.h"

#include <QTest>

using vortak::web::LogRing;

class TestLogRing final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limits_data();
    void limits();
    void readsBackAfterCompaction();
};

void TestLogRing::limits_data()
{
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<qint64>("first");

    const QString ten = QStringLiteral("0123456789");
    QTest::newRow("empty") << 5 << 100 << QStringList{} << qint64(1);
    QTest::newRow("under both") << 5 << 100 << QStringList{ten, ten} << qint64(1);
    QTest::newRow("lines full") << 3 << 100 << QStringList{ten, ten, ten} << qint64(1);
    QTest::newRow("one line over") << 3 << 100 << QStringList{ten, ten, ten, ten} << qint64(2);
    QTest::newRow("text full") << 10 << 30 << QStringList{ten, ten, ten} << qint64(1);
    QTest::newRow("text over by a byte") << 10 << 30 << QStringList{ten, ten, ten, QStringLiteral("x")} << qint64(2);
    // Cyrillic: two bytes a letter, the budget counts bytes.
    QTest::newRow("bytes, not letters") << 10 << 30 << QStringList{QStringLiteral("Собрано сиг"), ten} << qint64(2);
    QTest::newRow("a long line alone") << 10 << 30 << QStringList{ten, ten + ten + ten + ten} << qint64(2);
    QTest::newRow("a long line, then short") << 10 << 30 << QStringList{ten + ten + ten + ten, ten} << qint64(2);
}

void TestLogRing::limits()
{
    QFETCH(int, maxLines);
    QFETCH(int, maxBytes);
    QFETCH(QStringList, appended);
    QFETCH(qint64, first);

    LogRing ring(maxLines, maxBytes);
    for (qsizetype i = 0; i < appended.size(); ++i)
        QCOMPARE(ring.append(appended.at(i)), i + 1);
    QCOMPARE(ring.next(), appended.size() + 1);
    QCOMPARE(ring.first(), first);
    QCOMPARE(ring.gone(first), false);
    QCOMPARE(ring.gone(first - 1), first > 1);
    const QList<LogRing::Line> kept = ring.since(0, 1000);
    QCOMPARE(kept.size(), appended.size() - (first - 1));
    for (const LogRing::Line& line : kept)
        QCOMPARE(line.text, appended.at(line.n - 1));
}

void TestLogRing::readsBackAfterCompaction()
{
    LogRing ring(50, 600);
    QStringList all;
    for (int i = 0; i < 2000; ++i) {
        // Lengths that vary, so that lines straddle every point where the buffer is cut.
        const QString text = QStringLiteral("[%1] строка ").arg(i) + QString(i % 37, u'ж');
        all << text;
        ring.append(text);
        const QList<LogRing::Line> last = ring.last(3);
        QVERIFY(!last.isEmpty());
        QCOMPARE(last.constLast().text, text);
    }
    const QList<LogRing::Line> kept = ring.since(ring.first(), 1000);
    QVERIFY(kept.size() > 5);
    QVERIFY(kept.size() <= 50);
    for (const LogRing::Line& line : kept)
        QCOMPARE(line.text, all.at(line.n - 1));
    // Limited replies: the oldest first, the limit respected, the rest from the next number.
    const QList<LogRing::Line> two = ring.since(ring.first(), 2);
    QCOMPARE(two.size(), 2);
    QCOMPARE(two.at(0).n, ring.first());
    QCOMPARE(ring.since(ring.next(), 10).size(), 0);
}

QTEST_GUILESS_MAIN(TestLogRing)
#include "TestLogRing.moc"
