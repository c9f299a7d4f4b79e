// SPDX-License-Identifier: GPL-3.0-or-later
#include "BossFixture.h"
#include "bosses/BossInventory.h"
#include "ui/KeyCountLabel.h"
#include "ui/WeaponsGroup.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

using namespace vortak;

namespace
{
// Builds one boss entry. The body is passed in whole, so a test can leave out single fields or
// give them values that are not numbers.
QString win(const QString& bossId, const QString& body)
{
    return "<playerWin><bossId>" + bossId + "</bossId>" + body + "</playerWin>";
}

// Takes the texts in selector order, so that one comparison covers the names, counts, order and
// length.
QStringList items(const QComboBox& box)
{
    QStringList result;
    for (int i = 0; i < box.count(); ++i)
        result << box.itemText(i);
    return result;
}
} // namespace

// Replies are checked at two levels: some tests read the result of bossInventoryFromReply
// directly, others send a reply through bossRefresh and look at the labels and selectors. The
// purchase tests go the other way, from a key label to the request and, on success, back through a
// refresh to the labels.
class TestBossInventory final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectors();
    void selectorsOfEmptyReply();
    void rowOrder_data();
    void rowOrder();
    void winsAndHints();
    void failedEntryStopsTheRest();
    void keyPurchase_data();
    void keyPurchase();
    void keyPurchaseRefreshes();
    void keyLabelLooks();
};

void TestBossInventory::selectors()
{
    BossFixture f;
    WeaponsGroup& weapons = f.panel().weapons();
    // Until the first reply arrives the names stand without counts.
    QCOMPARE(items(weapons.weaponSelector()), (QStringList{"Финка", "Самопал", "Яд"}));
    // Moves off the first entry, so that the index 0 expected below shows that a refresh resets
    // the selection.
    weapons.weaponSelector().setCurrentIndex(2);
    f.refresh().bossRefresh(
        R"(<collected_spells><spell id="4">3</spell><spell id="5">0</spell><spell id="6">12</spell></collected_spells>)"
        R"(<playerFlasks><flask id="3">1</flask><flask id="5">7</flask></playerFlasks>)");
    QCOMPARE(items(weapons.weaponSelector()), (QStringList{"Финка x3", "Самопал x0", "Яд x12"}));
    QCOMPARE(weapons.weaponSelector().currentIndex(), 0);
    // A missing flask entry counts 0, and each step consumes the first remaining entry whatever its
    // id: the entry of id 5 went with the step of the missing id 4.
    QCOMPARE(items(weapons.buffSelector()),
        (QStringList{
            "Солнышко x1", "Шепот x0", "Ворош. стрелок x0", "Скунс x0", "Шанель x0", "Яичница x0", "Заныканый шмот"}));
    QCOMPARE(weapons.buffSelector().currentIndex(), 0);
}

void TestBossInventory::selectorsOfEmptyReply()
{
    // A reply without any sections is no failure: counts fall back to 0 and there are simply no
    // boss rows. The stash has no count even then.
    const BossInventory inventory = bossInventoryFromReply(QString());
    QCOMPARE(inventory.weapons, (QStringList{"Финка x0", "Самопал x0", "Яд x0"}));
    QCOMPARE(inventory.buffs.size(), 7);
    QCOMPARE(inventory.buffs.first(), "Солнышко x0");
    QCOMPARE(inventory.buffs.last(), "Заныканый шмот");
    QVERIFY(inventory.rows.isEmpty());
    QVERIFY(!inventory.failed);
}

void TestBossInventory::rowOrder_data()
{
    QTest::addColumn<int>("bossId");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    // Indexed by boss id - 1. Most rows match their id, but boss 6 sits in row 8, boss 11 in row 7
    // and boss 14 in row 6. The names below use the same index.
    const QList<int> rows = {1, 2, 3, 4, 5, 8, 9, 11, 12, 14, 7, 10, 13, 6, 15, 16};
    const QStringList names = {"Кирпич", "Сизый", "Махно", "Лютый", "Шайба", "Палыч", "Циклоп", "Бес", "Палёный",
        "Борзов", "Хирург", "Раиса", "Близнецы", "Бурят", "Дюбель", "Дядя Миша"};
    for (int id = 1; id <= 16; ++id)
        QTest::addRow("boss %d", id) << id << rows[id - 1] << names[id - 1];
}

void TestBossInventory::rowOrder()
{
    QFETCH(int, bossId);
    QFETCH(int, row);
    QFETCH(QString, name);
    BossFixture f;
    f.refresh().bossRefresh("<playerWins>"
        + win(QString::number(bossId), "<winCount>5</winCount><droppedKeys>2</droppedKeys>") + "</playerWins>");
    QCOMPARE(f.inventory->nameLabel(row).text(), name);
    // All sixteen rows are read, so a count that lands in a second row or in the wrong one is
    // noticed.
    for (int r = 1; r <= 16; ++r) {
        QCOMPARE(f.inventory->winLabel(r).text(), r == row ? "5" : "0");
        QCOMPARE(f.inventory->keyLabel(r).text(), r == row ? "2" : "0");
    }
}

void TestBossInventory::winsAndHints()
{
    BossFixture f;
    f.inventory->keyLabel(1).setText("9"); // rows without an entry keep their key counts
    // The entries come as bosses 6, 3 and 16: each finds its row by its id, not by its place in
    // the reply.
    f.refresh().bossRefresh("<playerWins>"
        + win("6",
            "<winCount>10</winCount><coolWinCount>3</coolWinCount><epicWinCount>2</epicWinCount><droppedKeys>4</"
            "droppedKeys>")
        + win("3", "<winCount>007</winCount><droppedKeys>007</droppedKeys>")
        + win("16", "<winCount>1</winCount><coolWinCount>4</coolWinCount>") + "</playerWins>");
    // Boss 6 is shown in row 8.
    QCOMPARE(f.inventory->winLabel(8).text(), "10");
    // The first figure is what remains of the total after the other two: 10 - 3 - 2 = 5. The hint
    // separates its lines with \r, the tooltip of the label with \n.
    QCOMPARE(f.inventory->winHint(8), QStringLiteral("Пацанский 5\rБлатной 3\rАвторитетный 2"));
    QCOMPARE(f.inventory->winLabel(8).toolTip(), QStringLiteral("Пацанский 5\nБлатной 3\nАвторитетный 2"));
    QCOMPARE(f.inventory->keyLabel(8).text(), "4");
    QCOMPARE(f.inventory->keyLabel(8).toolTip(), "Купить ключ");
    QCOMPARE(f.inventory->winLabel(3).text(), "7");
    // The win count is read as a number, so "007" became 7 above, but the key count is shown
    // exactly as sent.
    QCOMPARE(f.inventory->keyLabel(3).text(), "007");
    QCOMPARE(f.inventory->winHint(3), QStringLiteral("Пацанский 7\rБлатной 0\rАвторитетный 0"));
    // The remainder is not held at zero: 1 - 4 - 0 = -3.
    QCOMPARE(f.inventory->winHint(16), QStringLiteral("Пацанский -3\rБлатной 4\rАвторитетный 0"));
    QCOMPARE(f.inventory->keyLabel(16).text(), "0");
    QCOMPARE(f.inventory->keyLabel(1).text(), "9");
    // A row without an entry gets a hint of zeros, although its key count is kept.
    QCOMPARE(f.inventory->winHint(1), QStringLiteral("Пацанский 0\rБлатной 0\rАвторитетный 0"));
}

void TestBossInventory::failedEntryStopsTheRest()
{
    QString wins;
    for (int id = 1; id <= 17; ++id)
        wins += win(QString::number(id == 17 ? 1 : id), "<winCount>" + QString::number(id) + "</winCount>");
    // Seventeen entries: only the first sixteen apply (the seventeenth would set boss 1 to 17).
    BossInventory inventory = bossInventoryFromReply("<playerWins>" + wins + "</playerWins>");
    QCOMPARE(inventory.rows.size(), 16);
    QCOMPARE(inventory.rows.first().winCount, "1");

    BossFixture f;
    // Ids end at 16, so 17 fails. What came before it stays applied, and what follows is not read:
    // boss 2 gets its 4 while boss 3 stays at 0.
    f.refresh().bossRefresh("<playerWins>" + win("2", "<winCount>4</winCount>") + win("17", "<winCount>4</winCount>")
        + win("3", "<winCount>4</winCount>") + "</playerWins>");
    QCOMPARE(f.inventory->winLabel(2).text(), "4");
    QCOMPARE(f.inventory->winLabel(3).text(), "0");

    // A win count that is not a number fails as well, and its row is not added. The weapon list is
    // filled all the same, so a bad entry does not cost the selectors their contents.
    inventory = bossInventoryFromReply("<playerWins>" + win("2", "<winCount>x</winCount>") + "</playerWins>");
    QVERIFY(inventory.failed);
    QVERIFY(inventory.rows.isEmpty());
    QCOMPARE(inventory.weapons.size(), 3);
}

void TestBossInventory::keyPurchase_data()
{
    QTest::addColumn<int>("row");
    // Empty means that the key is bought without asking.
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("answer");
    // Empty means that no request may be sent, because the question was answered with no.
    QTest::addColumn<QString>("keyId");
    QTest::newRow("Шайба, no question") << 5 << "" << true << "5";
    QTest::newRow("Дюбель") << 15 << "" << true << "15";
    QTest::newRow("Дядя Миша") << 16 << "" << true << "16";
    QTest::newRow("Кирпич, yes") << 1 << "Хотите купить ключ от Кирпича за 3 рубля?" << true << "1";
    QTest::newRow("Сизый, yes") << 2 << "Хотите купить ключ от Сизого за 6 рублей?" << true << "2";
    QTest::newRow("Палыч, no") << 8 << "Хотите купить ключ от Палыча за 3 туалетки?" << false << "";
    QTest::newRow("Циклоп, no") << 9 << "Хотите купить ключ от Циклопа за 6 туалеток?" << false << "";
}

void TestBossInventory::keyPurchase()
{
    QFETCH(int, row);
    QFETCH(QString, question);
    QFETCH(bool, answer);
    QFETCH(QString, keyId);

    BossFixture f;
    // A refusal keeps the test to a single request, as only a successful purchase is followed by a
    // refresh.
    f.context.server().setReply("buyKey", "<code>3</code>");
    // Set for every row, also where no box is expected, so the branch without a question has to
    // use it up afterwards.
    MessageBox::setNextAnswer(answer);
    QTest::mouseClick(&f.inventory->keyLabel(row), Qt::LeftButton);
    MessageBox::setNonInteractive(true);
    const auto shown = MessageBox::shownBoxes();
    if (question.isEmpty()) {
        QVERIFY(shown.isEmpty());
        MessageBox::setNextAnswer(false); // unused answer must not leak into the next row
        MessageBox::ask(nullptr, {}, {});
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, "Вопрос");
        QCOMPARE(shown.first().text, question);
        QCOMPARE(shown.first().icon, MessageBox::Icon::Information);
    }
    const auto requests = f.context.requests("buyKey");
    if (keyId.isEmpty()) {
        QVERIFY(requests.isEmpty());
        // Declining leaves no trace in the log either.
        QVERIFY(f.context.logLines().isEmpty());
    } else {
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().field("key_id"), keyId);
        QCOMPARE(f.context.logLines(), QStringList{"Нет денег для покупки ключа"});
        QVERIFY(f.context.requests("getInfo").isEmpty());
    }
}

void TestBossInventory::keyPurchaseRefreshes()
{
    BossFixture f;
    // Each purchase below takes the next reply: bought, not possible, and two that have no log
    // line.
    f.context.server().setReplySequence("buyKey", {"<code>0</code>", "<code>1</code>", "<code>9</code>", ""});
    f.context.server().setReply("getInfo",
        "<name>A</name><rating>1</rating><money>100</money><playerWins>"
            + win("5", "<winCount>2</winCount><droppedKeys>6</droppedKeys>") + "</playerWins>");
    f.inventory->buyBossKey(5);
    QCOMPARE(f.context.logLines(), (QStringList{"Вы купили ключ для босса Шайба", "Информация обновлена"}));
    // A key purchase refreshes with getInfo alone, not with the three requests that follow a
    // weapon purchase.
    QCOMPARE(f.context.methods(), (QStringList{"buyKey", "getInfo"}));
    // The keys and the money below both come from the one getInfo reply.
    QCOMPARE(f.inventory->keyLabel(5).text(), "6");
    QCOMPARE(f.info->value("Папиросы").text(), "100");

    // Empties the recorded lines and methods but not the reply sequence, which goes on with code
    // 1.
    f.context.clear();
    f.inventory->buyBossKey(5);
    QCOMPARE(f.context.logLines(), QStringList{"Нельзя купить ключ от босса Шайба"});
    f.context.clear();
    f.inventory->buyBossKey(5); // an answer without a line of its own
    f.inventory->buyBossKey(5); // the empty reply of a failed request
    QVERIFY(f.context.logLines().isEmpty());
    // Neither answer led to a getInfo: code 0 is the only one here that refreshes.
    QCOMPARE(f.context.methods(), (QStringList{"buyKey", "buyKey"}));
}

void TestBossInventory::keyLabelLooks()
{
    BossFixture f;
    KeyCountLabel& label = f.inventory->keyLabel(3);
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!label.font().underline());
    // The label is hovered by a made-up event, so the test does not depend on the real mouse
    // pointer. sendEvent delivers it at once, and the font can be checked on the next line.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&label, &enter);
    QVERIFY(label.font().underline());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &leave);
    // The underline belongs to hovering only and must go away again.
    QVERIFY(!label.font().underline());
}

QTEST_MAIN(TestBossInventory)
#include "TestBossInventory.moc"
