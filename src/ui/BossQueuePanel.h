// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/QueueFile.h"

#include <QWidget>

class QComboBox;
class QListWidget;
class QPushButton;

namespace vortak
{

/// The boss queue: the list of battles to fight in order, the sixteen boss buttons with the
/// difficulty selector, editing, saving and loading, and the wins caption.
class BossQueuePanel final : public QWidget
{
    Q_OBJECT

public:
    explicit BossQueuePanel(QWidget* parent = nullptr);

    QListWidget& queueList() const { return *m_queue; }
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
    /// Removes the first queue line and returns it.
    QString takeFirst();
    /// BossListAdd: appends s + " - " + the selected mode digit.
    void BossListAdd(const QString& s);

    /// Replaces the queue with the file's lines; false with the system's error text, the queue
    /// unchanged. The file's encoding is kept for the next save.
    bool loadQueueFile(const QString& path, QString* errorText);
    bool saveQueueFile(const QString& path, QString* errorText) const;

private:
    void removeSelected();
    void saveClick();
    void loadClick();

    QListWidget* m_queue = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_clear = nullptr;
    QList<QPushButton*> m_bossButtons;
    QComboBox* m_difficulty = nullptr;
    QPushButton* m_result = nullptr;
    QueueFileEncoding m_encoding = systemQueueEncoding();
};

} // namespace vortak
