// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <QHash>
#include <map>

namespace vortak
{

/// A one-column list for lists of any length. Every row is one line of text high, so where a row
/// lies follows from its number: adding or removing a row costs the same with ten rows or
/// millions, where QListView lays every row out again. It looks and behaves as a QListView in its
/// list mode with single selection: rows as wide as the view or the widest row, the horizontal
/// scroll range following the widest row, the vertical one counting rows.
class FixedRowListView final : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit FixedRowListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;

    int rowHeight() const { return m_rowHeight; }
    /// The row shown at the top.
    int topRow() const;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;

private:
    void measureRowHeight();
    void countAllRows();
    void countRows(int first, int last, int sign);
    int rowWidth(int row) const;
    int contentsWidth() const;
    int rowsInView() const;
    int rowCount() const;

    int m_rowHeight = 1;
    /// How many rows have each width: the widest is the last key, and a removed row takes its
    /// width away without a look at the others.
    std::map<int, qsizetype> m_widthCounts;
    /// Widths by text: a long queue holds few different lines.
    mutable QHash<QString, int> m_widthOfText;
    QMetaObject::Connection m_rowsRemoved;
};

} // namespace vortak
