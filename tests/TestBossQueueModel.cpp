// SPDX-License-Identifier: GPL-3.0-or-later
// The boss queue without a window: taking, removing, loading and saving, and equal lines held once.
#include "bosses/BossQueue.h"
#include "bosses/QueueFile.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vortak;

// Checks BossQueue as a plain item model, with signal spies in place of a view. Lines go in by
// append or load and leave by takeFirst, removeAt or clear, and the tests compare both the
// remaining lines and the signals a view would depend on. An encoding found by load stays with the
// queue, so a later save writes in it. The last test looks at memory and expects equal lines to
// share their character data.
Q_DECLARE_METATYPE(vortak::TextCoding)

namespace
{
void fill(BossQueue& queue, const QStringList& lines)
{
    for (const QString& line : lines)
        queue.append(line);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A write that stores fewer bytes than given counts as failed. The result is returned so that
// QVERIFY in the calling test can stop that test.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

class TestBossQueueModel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appendAndTakeFirst();
    void removeAt_data();
    void removeAt();
    void loadSaveRoundTrip_data();
    void loadSaveRoundTrip();
    void failedLoadKeepsTheQueue();
    void equalLinesShareOneString();
};

void TestBossQueueModel::appendAndTakeFirst()
{
    BossQueue queue;
    QSignalSpy inserted(&queue, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&queue, &QAbstractItemModel::rowsRemoved);
    fill(queue, {QStringLiteral("Кирпич - 1"), QStringLiteral("Сизый - 2"), QStringLiteral("Кирпич - 1")});
    QCOMPARE(queue.rowCount(), 3);
    QCOMPARE(inserted.size(), 3);
    // The arguments of rowsInserted are parent, first and last row, so the third append reports
    // row 2.
    QCOMPARE(inserted.last().at(1).toInt(), 2); // appended at the end
    QCOMPARE(queue.index(1).data().toString(), QStringLiteral("Сизый - 2"));
    // Row 3 is past the end of three lines: the model gives an invalid index, and its data is an
    // invalid QVariant.
    QVERIFY(!queue.index(3).data().isValid());

    QCOMPARE(queue.takeFirst(), QStringLiteral("Кирпич - 1"));
    QCOMPARE(removed.size(), 1);
    // First and last row are both 0, so a view drops one row from the top and can keep the others.
    QCOMPARE(removed.last().at(1).toInt(), 0);
    QCOMPARE(removed.last().at(2).toInt(), 0);
    QCOMPARE(queue.lines(), (QStringList{QStringLiteral("Сизый - 2"), QStringLiteral("Кирпич - 1")}));
    QCOMPARE(queue.takeFirst(), QStringLiteral("Сизый - 2"));
    QCOMPARE(queue.takeFirst(), QStringLiteral("Кирпич - 1"));
    QVERIFY(queue.isEmpty());
    // An empty queue gives the empty text and tells no view of a removal.
    QCOMPARE(queue.takeFirst(), QString());
    // Four takes but three removals: the take from the empty queue sends no signal.
    QCOMPARE(removed.size(), 3);

    QSignalSpy reset(&queue, &QAbstractItemModel::modelReset);
    fill(queue, {"a - 1", "b - 2"});
    queue.clear();
    QVERIFY(queue.isEmpty());
    // Clearing two lines sends one reset, not a signal per line.
    QCOMPARE(reset.size(), 1);
}

// The last column is what removeAt returns, the row to select next. It is the same row number
// unless the last line went: from three lines, row 1 gives 1, row 2 gives 1 and row 0 gives 0. A
// row outside the queue gives -1.
void TestBossQueueModel::removeAt_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("selectNext");
    QTest::newRow("third of three: the new last line") << 2 << QStringList{"a - 1", "b - 1"} << 1;
    QTest::newRow("second of three: the new second line") << 1 << QStringList{"a - 1", "c - 1"} << 1;
    QTest::newRow("first of three") << 0 << QStringList{"b - 1", "c - 1"} << 0;
    QTest::newRow("nothing selected") << -1 << QStringList{"a - 1", "b - 1", "c - 1"} << -1;
    QTest::newRow("beyond the end") << 3 << QStringList{"a - 1", "b - 1", "c - 1"} << -1;
}

void TestBossQueueModel::removeAt()
{
    QFETCH(int, row);
    QFETCH(QStringList, left);
    QFETCH(int, selectNext);
    BossQueue queue;
    fill(queue, {"a - 1", "b - 1", "c - 1"});
    QSignalSpy removed(&queue, &QAbstractItemModel::rowsRemoved);
    QCOMPARE(queue.removeAt(row), selectNext);
    QCOMPARE(queue.lines(), left);
    // Three lines left means the row was outside the queue, and then views must not hear of a
    // removal.
    QCOMPARE(removed.size(), left.size() == 3 ? 0 : 1);

    BossQueue single;
    fill(single, {"only - 1"});
    // Row 0 was valid, yet no line is left to select, so the result is -1 here too.
    QCOMPARE(single.removeAt(0), -1);
    QVERIFY(single.isEmpty());
}

void TestBossQueueModel::loadSaveRoundTrip_data()
{
    QTest::addColumn<TextCoding>("encoding");
    QTest::newRow("Windows-1251") << TextCoding::Windows1251;
    QTest::newRow("UTF-8 with its mark") << TextCoding::Utf8WithMark;
    QTest::newRow("UTF-16 BE with its mark") << TextCoding::Utf16BE;
    QTest::newRow("UTF-8 without a mark") << TextCoding::Utf8;
}

void TestBossQueueModel::loadSaveRoundTrip()
{
    QFETCH(TextCoding, encoding);
    QTemporaryDir dir;
    // The empty line in the middle has to survive both directions, or the lines after it would
    // move up.
    const QStringList lines{QStringLiteral("Кирпич - 1"), QString(), QStringLiteral("Дядя Миша - 3")};
    const QByteArray bytes = writeQueueLines(lines, encoding);
    QVERIFY(writeAll(dir.filePath("in.txt"), bytes));

    BossQueue queue;
    fill(queue, {"old - 1"});
    QSignalSpy reset(&queue, &QAbstractItemModel::modelReset);
    QString error;
    QVERIFY(queue.load(dir.filePath("in.txt"), &error));
    QCOMPARE(queue.lines(), lines); // the old line is gone, the empty one kept
    QCOMPARE(queue.encoding(), encoding);
    // A load swaps the whole content in one reset, so a view does not follow thousands of single
    // insertions.
    QCOMPARE(reset.size(), 1);

    QVERIFY(queue.save(dir.filePath("out.txt"), &error));
    // Saving an unchanged queue gives back the same bytes, mark and line breaks included.
    QCOMPARE(readAll(dir.filePath("out.txt")), bytes);

    // Taking lines keeps the encoding of the file they came from.
    queue.takeFirst();
    // Sizing up what is left: the first line is gone, the empty one now leads and the new one is
    // last, still in the loaded encoding.
    queue.append(QStringLiteral("Сизый - 2"));
    QVERIFY(queue.save(dir.filePath("out.txt"), &error));
    QCOMPARE(readAll(dir.filePath("out.txt")),
        writeQueueLines({QString(), QStringLiteral("Дядя Миша - 3"), QStringLiteral("Сизый - 2")}, encoding));
}

void TestBossQueueModel::failedLoadKeepsTheQueue()
{
    QTemporaryDir dir;
    BossQueue queue;
    fill(queue, {"kept - 1"});
    QSignalSpy reset(&queue, &QAbstractItemModel::modelReset);
    QString error;
    QVERIFY(!queue.load(dir.filePath("missing.txt"), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(queue.lines(), QStringList{"kept - 1"});
    // No reset means that the model was not touched before the file turned out to be unreadable.
    QCOMPARE(reset.size(), 0);
    // A file where the folder should be: the save fails and says so.
    QVERIFY(writeAll(dir.filePath("file"), "x"));
    // Emptied so that the text checked below has to come from the save and not from the load
    // before it.
    error.clear();
    QVERIFY(!queue.save(dir.filePath("file/sub/q.txt"), &error));
    QVERIFY(!error.isEmpty());
}

void TestBossQueueModel::equalLinesShareOneString()
{
    // A long queue is the same few lines many times over: each is held once, whatever the encoding.
    const QStringList distinct{QStringLiteral("Кирпич - 1"), QStringLiteral("Сизый - 2"), QStringLiteral("Бес - 3")};
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << distinct.at(i % 3);
    for (const TextCoding encoding : {TextCoding::Windows1251, TextCoding::Utf16LE}) {
        QTemporaryDir dir;
        QVERIFY(writeAll(dir.filePath("q.txt"), writeQueueLines(lines, encoding)));
        BossQueue queue;
        QString error;
        QVERIFY(queue.load(dir.filePath("q.txt"), &error));
        QCOMPARE(queue.lines(), lines);
        // Collects the addresses of the character data. Equal strings held separately would have
        // different addresses, up to 3000 of them here.
        QSet<const QChar*> strings;
        // The list returned by lines() shares its strings with the queue, and constData reads them
        // without making a copy.
        for (const QString& line : queue.lines())
            strings.insert(line.constData());
        QCOMPARE(strings.size(), 3);
        // Taking a line leaves the others as they were.
        const QString first = queue.takeFirst();
        QCOMPARE(first, distinct.at(0));
        // Rows repeat after three, so once the first line is taken, row 2 is the former row 3,
        // which is "Кирпич - 1" again.
        QCOMPARE(queue.lines().at(2), distinct.at(0));
        // The line taken out still shares its data with the equal lines that remain.
        QCOMPARE(queue.lines().at(2).constData(), first.constData());
    }
}

QTEST_MAIN(TestBossQueueModel)
#include "TestBossQueueModel.moc"
