// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BossInventoryGroup.h"

#include "bosses/BossActions.h"
#include "bosses/BossBattle.h"
#include "bosses/BossInventory.h"
#include "ui/KeyCountLabel.h"
#include "ui/widgets/MessageBox.h"

#include <QLabel>

namespace vortak
{

namespace
{
// Shows one row per boss, with columns measured from the font so that they line up with the words
// in the group's title. showRows copies an inventory into the labels, and a click on a key count
// goes through buyBossKey to the boss battle. Rows count from 1 in window order, while purchases
// use the game's boss number, so bossOfInventoryRow translates between the two.
constexpr int RowTop = 16;
constexpr int RowHeight = 14;
const QString Title = QStringLiteral("Боссы      Побед    Ключей");
} // namespace

BossInventoryGroup::BossInventoryGroup(BossBattle& bosses, QWidget* parent)
    : QGroupBox(Title, parent)
    , m_bosses(bosses)
{
    setObjectName(QStringLiteral("GroupBox2"));
    // The title's spaces place the column words; read aloud, they are words.
    setAccessibleName(QStringLiteral("Боссы, побед, ключей"));
    // The columns stand under the words of the title, wherever the font puts them.
    const QFontMetrics metrics(font());
    const int titleLeft = 8;
    // but never over the longest boss name or a four-digit count.
    int nameWidth = 0;
    for (int row = 1; row <= BossCount; ++row)
        nameWidth = qMax(nameWidth, metrics.horizontalAdvance(bossName(bossOfInventoryRow(row))));
    const int countWidth = metrics.horizontalAdvance(QStringLiteral("0000")) + 4;
    // The larger of two positions wins. If the title text before "Побед" is 70 wide and the
    // longest name 90, the column starts at max(8 + 70, 8 + 90 + 4) = 102. The searched word must
    // stay in Title: left(-1) returns the whole string and would push the column to the title's
    // end.
    const int winsLeft =
        qMax(titleLeft + metrics.horizontalAdvance(Title.left(Title.indexOf(u"Побед"))), titleLeft + nameWidth + 4);
    const int keysLeft =
        qMax(titleLeft + metrics.horizontalAdvance(Title.left(Title.indexOf(u"Ключей"))), winsLeft + countWidth);
    const int keysWidth = qMax(metrics.horizontalAdvance(QStringLiteral("Ключей")), countWidth);

    for (int row = 1; row <= BossCount; ++row) {
        Row& r = m_rows[row - 1];
        const int y = RowTop + (row - 1) * RowHeight;
        r.name = new QLabel(bossName(bossOfInventoryRow(row)), this);
        r.name->setGeometry(titleLeft, y, winsLeft - titleLeft, RowHeight);
        r.wins = new QLabel(QStringLiteral("0"), this);
        r.wins->setGeometry(winsLeft, y, keysLeft - winsLeft, RowHeight);
        r.keys = new KeyCountLabel(QStringLiteral("0"), this);
        r.keys->setGeometry(keysLeft, y, keysWidth, RowHeight);
        r.keys->setAccessibleName(QStringLiteral("Купить ключ: ") + r.name->text());
        // The boss names the wins beside it; the key count has a name of its own.
        r.name->setBuddy(r.wins);
        // Taken by value into the lambda, so each label keeps the number of its own boss after the
        // loop moves on.
        const int keyId = bossOfInventoryRow(row);
        connect(r.keys, &KeyCountLabel::clicked, this, [this, keyId] { buyBossKey(keyId); });
    }
}

// This and the next three accessors take rows from 1, and at() throws for a row outside the table.
QLabel& BossInventoryGroup::nameLabel(int row) const
{
    return *m_rows.at(row - 1).name;
}

QLabel& BossInventoryGroup::winLabel(int row) const
{
    return *m_rows.at(row - 1).wins;
}

KeyCountLabel& BossInventoryGroup::keyLabel(int row) const
{
    return *m_rows.at(row - 1).keys;
}

QString BossInventoryGroup::winHint(int row) const
{
    return m_rows.at(row - 1).winHint;
}

// Keeps the hint with its original separators for winHint() and gives the tool tip a converted
// copy.
void BossInventoryGroup::setWinHint(Row& row, const QString& hint)
{
    row.winHint = hint;
    // Qt's tool tips break lines at line feeds only.
    QString shown = hint;
    shown.replace(HintLineBreak, u'\n');
    row.wins->setToolTip(shown);
}

// Wins and their hints are cleared first, so a boss absent from the inventory shows zero instead
// of an old count. Key counts are not cleared: such a row keeps the key text it had.
void BossInventoryGroup::showRows(const BossInventory& inventory)
{
    for (Row& row : m_rows) {
        row.wins->setText(QStringLiteral("0"));
        setWinHint(row, zeroWinHint());
        row.keys->setToolTip(QStringLiteral("Купить ключ"));
    }
    for (const BossInventory::Row& update : inventory.rows) {
        Row& row = m_rows.at(update.row - 1);
        row.wins->setText(update.winCount);
        setWinHint(row, update.winHint);
        row.keys->setText(update.keyCount);
        row.keys->setToolTip(QStringLiteral("Купить ключ"));
    }
}

// Bosses without a question are bought for at once; for the others a refusal ends here, before the
// boss battle is called.
void BossInventoryGroup::buyBossKey(int key_id)
{
    if (const auto question = BossActions::keyQuestion(key_id)) {
        if (!MessageBox::ask(this, QStringLiteral("Вопрос"), *question, MessageBox::Icon::Information, false))
            return;
    }
    m_bosses.buyBossKey(key_id);
}

} // namespace vortak
