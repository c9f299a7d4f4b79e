// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/QueueFile.h"

#include <QAbstractListModel>
#include <QStringList>

namespace vortak
{

/// The boss queue: the battles to fight, first line first, as the queue list shows them. The watch
/// takes its lines from here and the queue list only shows it, so a step costs the same whether the
/// queue holds ten lines or millions. Equal lines read from a file share one string.
class BossQueue final : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit BossQueue(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QStringList& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    qsizetype size() const { return m_lines.size(); }

    /// Appends one queue line at the end.
    void append(const QString& line);
    /// Removes the first queue line and returns it (the empty text when there is none).
    QString takeFirst();
    /// Removes the line at row and returns the row to select then: the same position, or the last
    /// line when row was the last; -1 when no line is left or row is no line (nothing removed).
    int removeAt(int row);
    void clear();

    /// Replaces the queue with the file's lines, unchecked, and keeps the file's encoding for the
    /// next save; false with the system's error text, the queue unchanged.
    bool load(const QString& path, QString* errorText);
    /// Writes every line in the encoding of the file last loaded (the system's code page when none
    /// was); false with the reason.
    bool save(const QString& path, QString* errorText) const;
    TextCoding encoding() const { return m_encoding; }

private:
    QStringList m_lines;
    TextCoding m_encoding = systemTextCoding();
};

} // namespace vortak
