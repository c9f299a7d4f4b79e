// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/FixedRowListView.h"

#include "ui/widgets/AccessibleRenewal.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

namespace vortak
{

namespace
{
// Beyond this many different texts the widths are measured afresh: a cache the size of a list of
// different lines would cost more than it saves.
constexpr qsizetype WidthCacheLimit = 4096;
} // namespace

FixedRowListView::FixedRowListView(QWidget* parent)
    : QAbstractItemView(parent)
{
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    measureRowHeight();
    renewAccessibleInterface(*this);
}

void FixedRowListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    // The list is read as its current line, which a reader follows as the focus.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, current.data());
        QAccessible::updateAccessibility(&event);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
        QAccessibleInterface* line = list && current.isValid() ? list->child(current.row()) : nullptr;
        if (line && hasFocus()) {
            QAccessibleEvent focus(line, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}

void FixedRowListView::setModel(QAbstractItemModel* newModel)
{
    disconnect(m_rowsRemoved);
    QAbstractItemView::setModel(newModel);
    // The base view answers a removal with no new scroll range; one pass at the next event loop
    // sets it for all the rows removed meanwhile.
    m_rowsRemoved =
        connect(model(), &QAbstractItemModel::rowsRemoved, this, &FixedRowListView::scheduleDelayedItemsLayout);
    countAllRows();
    scheduleDelayedItemsLayout();
}

int FixedRowListView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int FixedRowListView::topRow() const
{
    return verticalScrollBar()->value();
}

int FixedRowListView::rowsInView() const
{
    return qMax(1, viewport()->height() / m_rowHeight);
}

int FixedRowListView::contentsWidth() const
{
    return m_widthCounts.empty() ? 0 : m_widthCounts.rbegin()->first;
}

QRect FixedRowListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || index.column() != 0)
        return {};
    return {-horizontalOffset(), (index.row() - topRow()) * m_rowHeight, qMax(contentsWidth(), viewport()->width()),
        m_rowHeight};
}

void FixedRowListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model())
        return;
    const int row = index.row();
    const int top = topRow();
    const int shown = rowsInView();
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            verticalScrollBar()->setValue(row);
        else if (row >= top + shown)
            verticalScrollBar()->setValue(row - shown + 1);
        break;
    case PositionAtTop:
        verticalScrollBar()->setValue(row);
        break;
    case PositionAtBottom:
        verticalScrollBar()->setValue(row - shown + 1);
        break;
    case PositionAtCenter:
        verticalScrollBar()->setValue(row - shown / 2);
        break;
    }
}

QModelIndex FixedRowListView::indexAt(const QPoint& point) const
{
    if (!model() || point.y() < 0 || point.x() < 0
        || point.x() + horizontalOffset() >= qMax(contentsWidth(), viewport()->width()))
        return {};
    const qint64 row = topRow() + qint64(point.y() / m_rowHeight);
    if (row >= rowCount())
        return {};
    return model()->index(int(row), 0, rootIndex());
}

void FixedRowListView::reset()
{
    QAbstractItemView::reset();
    countAllRows();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    scheduleDelayedItemsLayout();
}

QModelIndex FixedRowListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    int next = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        next = row < 0 ? 0 : row - 1;
        break;
    case MoveDown:
    case MoveNext:
        next = row + 1;
        break;
    case MovePageUp:
        next = row - rowsInView();
        break;
    case MovePageDown:
        next = row + rowsInView();
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        return current;
    }
    return model()->index(qBound(0, next, rows - 1), 0, rootIndex());
}

int FixedRowListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int FixedRowListView::verticalOffset() const
{
    return topRow() * m_rowHeight;
}

bool FixedRowListView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void FixedRowListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    QItemSelection selection;
    const QRect area = rect.normalized();
    const QModelIndex first = indexAt(QPoint(qMax(area.left(), 0), qMax(area.top(), 0)));
    if (first.isValid()) {
        const int lastRow = qMin(rowCount() - 1, topRow() + qMax(area.bottom(), 0) / m_rowHeight);
        // A click (a one-pixel rectangle) selects the row under it alone, as QListView does.
        const int endRow = area.width() == 1 && area.height() == 1 ? first.row() : lastRow;
        selection.select(first, model()->index(endRow, 0, rootIndex()));
    }
    selectionModel()->select(selection, command);
}

QRegion FixedRowListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const int top = topRow();
    const int bottom = top + rowsInView();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex())
            continue;
        const int first = qMax(range.top(), top);
        const int last = qMin(range.bottom(), bottom);
        if (first > last)
            continue;
        const QRect from = visualRect(model()->index(first, 0, rootIndex()));
        region += from.united(visualRect(model()->index(last, 0, rootIndex())));
    }
    return region;
}

void FixedRowListView::updateGeometries()
{
    const int shown = rowsInView();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(shown);
    verticalScrollBar()->setRange(0, qMax(0, rowCount() - shown));
    horizontalScrollBar()->setSingleStep(m_rowHeight);
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, qMax(0, contentsWidth() - viewport()->width()));
    QAbstractItemView::updateGeometries();
}

void FixedRowListView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void FixedRowListView::paintEvent(QPaintEvent*)
{
    if (!model())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QModelIndex current = currentIndex();
    const QModelIndex hover = indexAt(viewport()->mapFromGlobal(QCursor::pos()));
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const int first = topRow();
    const int last = qMin(rowCount() - 1, first + viewport()->height() / m_rowHeight);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            const bool itemEnabled = (model()->flags(index) & Qt::ItemIsEnabled) != 0;
            if (!itemEnabled)
                option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        option.state.setFlag(QStyle::State_MouseOver, index == hover && underMouse());
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void FixedRowListView::changeEvent(QEvent* event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measureRowHeight();
        countAllRows();
        scheduleDelayedItemsLayout();
    }
}

void FixedRowListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    if (parent == rootIndex())
        countRows(start, end, +1);
    QAbstractItemView::rowsInserted(parent, start, end);
    scheduleDelayedItemsLayout();
}

void FixedRowListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    if (parent == rootIndex())
        countRows(start, end, -1);
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void FixedRowListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // The widths counted for the old texts are gone with them: count every row again.
    countAllRows();
    scheduleDelayedItemsLayout();
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void FixedRowListView::measureRowHeight()
{
    // Every row is one line of text; its height is that of the delegate's item for such a line.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Ag");
    m_rowHeight = qMax(1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
    m_widthOfText.clear();
}

void FixedRowListView::countAllRows()
{
    m_widthCounts.clear();
    const int rows = rowCount();
    if (rows > 0)
        countRows(0, rows - 1, +1);
}

void FixedRowListView::countRows(int first, int last, int sign)
{
    for (int row = first; row <= last; ++row) {
        const int width = rowWidth(row);
        if (sign > 0) {
            ++m_widthCounts[width];
        } else if (const auto counted = m_widthCounts.find(width);
                   counted != m_widthCounts.end() && --counted->second == 0) {
            m_widthCounts.erase(counted);
        }
    }
}

int FixedRowListView::rowWidth(int row) const
{
    // The rows differ in their text alone, so the width of a text is that of every row holding it.
    const QModelIndex index = model()->index(row, 0, rootIndex());
    const QString text = index.data(Qt::DisplayRole).toString();
    if (const auto known = m_widthOfText.constFind(text); known != m_widthOfText.constEnd())
        return *known;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int width = itemDelegateForIndex(index)->sizeHint(option, index).width();
    if (m_widthOfText.size() >= WidthCacheLimit)
        m_widthOfText.clear();
    m_widthOfText.insert(text, width);
    return width;
}

} // namespace vortak
