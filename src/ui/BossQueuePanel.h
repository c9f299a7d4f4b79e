// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QAbstractItemView;
class QComboBox;
class QPushButton;

namespace vortak
{

class BossBattle;
class BossQueue;
class FixedRowListView;

/// The boss queue's section: the queue list showing the BossQueue, the sixteen boss buttons with the
/// difficulty selector, editing, saving and loading, and the wins caption.
class BossQueuePanel final : public QWidget
{
    Q_OBJECT

public:
    /// Shows the queue of battle, which must outlive the panel.
    explicit BossQueuePanel(BossBattle& battle, QWidget* parent = nullptr);

    BossQueue& bossQueue() const { return m_queue; }
    /// The queue list ("ListBox1"), showing bossQueue().
    QAbstractItemView& queueList() const;
    QComboBox& difficultySelector() const { return *m_difficulty; }
    /// Boss buttons 1..16: the left column top to bottom, then the right one.
    QPushButton& bossButton(int number) const;
    QPushButton& resultCaption() const { return *m_result; }
    QPushButton& saveButton() const { return *m_save; }
    QPushButton& loadButton() const { return *m_load; }
    QPushButton& removeButton() const { return *m_remove; }
    QPushButton& clearButton() const { return *m_clear; }

    QStringList lines() const;
    bool isEmpty() const;
    /// BossListAdd: appends s + " - " + the selected mode digit.
    void BossListAdd(const QString& s);

private:
    void removeSelected();
    void saveClick();
    void loadClick();

    BossQueue& m_queue;
    FixedRowListView* m_list = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_clear = nullptr;
    QList<QPushButton*> m_bossButtons;
    QComboBox* m_difficulty = nullptr;
    QPushButton* m_result = nullptr;
};

} // namespace vortak
