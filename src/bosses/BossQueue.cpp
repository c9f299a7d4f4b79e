// SPDX-License-Identifier: GPL-3.0-or-later
#include "bosses/BossQueue.h"

namespace vortak
{

// Holds the queue lines in one string list and publishes changes to attached views through the
// item model, touching the list only between a begin call and its matching end call. Row numbers
// are list positions from 0, and the file functions supply or store the whole list at once.
BossQueue::BossQueue(QObject* parent)
    : QAbstractListModel(parent)
{ }

int BossQueue::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a line, and lines have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant BossQueue::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_lines.at(index.row());
}

void BossQueue::append(const QString& line)
{
    const int row = static_cast<int>(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
}

QString BossQueue::takeFirst()
{
    if (m_lines.isEmpty())
        return {};
    beginRemoveRows({}, 0, 0);
    // QList drops its first element by moving its start: no copy of the rest.
    QString line = m_lines.takeFirst();
    endRemoveRows();
    return line;
}

int BossQueue::removeAt(int row)
{
    if (row < 0 || row >= m_lines.size())
        return -1;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
    // The size is already the reduced one: removing row 2 of three lines gives min(2, 1) = 1.
    return m_lines.isEmpty() ? -1 : static_cast<int>(qMin<qsizetype>(row, m_lines.size() - 1));
}

void BossQueue::clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

bool BossQueue::load(const QString& path, QString* errorText)
{
    // Reading comes before the reset, so a failure sends views no notification.
    std::optional<QueueFileText> text = loadQueueFile(path, errorText);
    if (!text)
        return false;
    beginResetModel();
    m_lines = std::move(text->lines);
    endResetModel();
    m_encoding = text->encoding;
    return true;
}

bool BossQueue::save(const QString& path, QString* errorText) const
{
    return saveQueueFile(path, m_lines, m_encoding, errorText);
}

} // namespace vortak
