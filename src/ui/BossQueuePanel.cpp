// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BossQueuePanel.h"

#include "bosses/BossBattle.h"
#include "bosses/BossNames.h"
#include "bosses/BossQueue.h"
#include "bosses/QueueLine.h"
#include "ui/widgets/FixedRowListView.h"
#include "ui/widgets/MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>

namespace vortak
{

namespace
{
// Lets the user build, save and load the queue of bosses to fight. The queue object is itself the
// list's model, so the buttons change the queue and the view follows through the model. A boss
// button combines its name with the chosen difficulty into one queue line. The panel keeps no copy
// of the lines, and the queue belongs to the battle, which must outlive the panel.
const QString FileFilter = QStringLiteral("Текстовый файл (*.txt)");
constexpr int ButtonRows = 8;
} // namespace

BossQueuePanel::BossQueuePanel(BossBattle& battle, QWidget* parent)
    : QWidget(parent)
    , m_queue(battle.queue())
{
    resize(246, 300);
    setAccessibleName(QStringLiteral("Очередь и выбор боссов"));
    m_list = new FixedRowListView(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    // setModel takes no ownership, so the queue stays with the battle when the view is destroyed.
    m_list->setModel(&m_queue);
    m_list->setAccessibleName(QStringLiteral("Очередь боссов"));
    m_list->setGeometry(2, 4, 86, 226);
    m_save = new QPushButton(QStringLiteral("Сохранить"), this);
    m_save->setGeometry(2, 236, 74, 26);
    m_load = new QPushButton(QStringLiteral("Загрузить"), this);
    m_load->setGeometry(78, 236, 72, 26);
    m_remove = new QPushButton(QStringLiteral("Удалить выбранный"), this);
    m_remove->setGeometry(2, 266, 128, 26);
    m_clear = new QPushButton(QStringLiteral("Очистить список"), this);
    m_clear->setGeometry(132, 266, 114, 26);

    auto* bosses = new QGroupBox(QStringLiteral("Боссы"), this);
    bosses->setGeometry(88, 0, 158, 232);
    const QStringList names = queueButtonNames();
    // Object name numbers by button index, with a jump after the fourteenth: index 13 gives
    // Button19 and index 14 gives Button26. The table needs an entry for each name the loop
    // visits.
    static constexpr std::array<int, BossCount> HandlerNumbers = {
        6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 26, 27};
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QPushButton(names[i], bosses);
        button->setObjectName(QStringLiteral("Button") + QString::number(HandlerNumbers[i]));
        // Two columns of eight. Index 10 lands in the second column at x = 79, y = 18 + 2 * 23 =
        // 64. The eighth row ends at 18 + 8 * 23 = 202, just above the difficulty box at 204.
        button->setGeometry(i < ButtonRows ? 3 : 79, 18 + (i % ButtonRows) * 23, 76, 23);
        const QString& name = names[i];
        // The lambda holds its own copy of the name, because the list it comes from ends with the
        // constructor.
        connect(button, &QPushButton::clicked, this, [this, name] { BossListAdd(name); });
        m_bossButtons << button;
    }
    m_difficulty = new QComboBox(bosses);
    m_difficulty->setGeometry(3, 204, 152, 24);
    m_difficulty->setAccessibleName(QStringLiteral("Сложность"));
    // Added in ascending order, so the entry at index 0 is digit 1; BossListAdd passes on the
    // index, not the digit.
    for (int digit = 1; digit <= 3; ++digit)
        m_difficulty->addItem(modeShownName(digit));
    m_difficulty->setCurrentIndex(0);

    m_result = new QPushButton(QStringLiteral("Побед 0 из 0"), this);
    // Serves as a display: disabled, it takes no clicks.
    m_result->setEnabled(false);
    m_result->setGeometry(152, 236, 94, 26);

    connect(m_remove, &QPushButton::clicked, this, &BossQueuePanel::removeSelected);
    connect(m_clear, &QPushButton::clicked, &m_queue, &BossQueue::clear);
    connect(m_save, &QPushButton::clicked, this, &BossQueuePanel::saveClick);
    connect(m_load, &QPushButton::clicked, this, &BossQueuePanel::loadClick);
}

QAbstractItemView& BossQueuePanel::queueList() const
{
    return *m_list;
}

// Buttons count from 1 in the order of queueButtonNames().
QPushButton& BossQueuePanel::bossButton(int number) const
{
    return *m_bossButtons.at(number - 1);
}

QStringList BossQueuePanel::lines() const
{
    return m_queue.lines();
}

bool BossQueuePanel::isEmpty() const
{
    return m_queue.isEmpty();
}

void BossQueuePanel::BossListAdd(const QString& s)
{
    m_queue.append(queueLine(s, m_difficulty->currentIndex()));
}

void BossQueuePanel::removeSelected()
{
    // A view can have a current row that is not selected, so both are checked; otherwise a row not
    // highlighted could be deleted.
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || !m_list->selectionModel()->isSelected(current))
        return;
    // The queue answers with the row to select next, or a negative number for none. Selecting it
    // lets repeated clicks remove line after line.
    const int next = m_queue.removeAt(current.row());
    if (next >= 0)
        m_list->setCurrentIndex(m_queue.index(next));
}

void BossQueuePanel::saveClick()
{
    const QString path =
        MessageBox::getSaveFileName(this, QStringLiteral("Сохранить"), FileFilter, QStringLiteral("txt"));
    // An empty path means the dialog was cancelled, which is no error and shows no message.
    if (path.isEmpty())
        return;
    QString error;
    if (!m_queue.save(path, &error))
        MessageBox::show(this, QStringLiteral("Ошибка"),
            QStringLiteral("Не удалось сохранить очередь в файл ") + QDir::toNativeSeparators(path) + u'\n' + error,
            MessageBox::Icon::Warning);
}

// On failure the queue's own error text is shown alone, whereas saving puts the file path before
// it.
void BossQueuePanel::loadClick()
{
    const QString path = MessageBox::getOpenFileName(this, QStringLiteral("Загрузить"), FileFilter);
    if (path.isEmpty())
        return;
    QString error;
    if (!m_queue.load(path, &error))
        MessageBox::show(this, QStringLiteral("Ошибка"), error, MessageBox::Icon::Warning);
}

} // namespace vortak
