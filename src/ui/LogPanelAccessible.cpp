// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogPanelAccessible.h"

#include "ui/LogPanel.h"

#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>

namespace vortak
{

namespace
{
/// A few lines of the log as a text of their own, so that Qt's own rules find characters, words
/// and sentences without the whole log joined into one string.
class PieceOfText final : public QAccessibleTextInterface
{
public:
    explicit PieceOfText(QString text)
        : m_text(std::move(text))
    { }

    // Qt's default textBeforeOffset, textAtOffset and textAfterOffset need just text() and
    // characterCount(); the other overrides exist because the interface declares them pure
    // virtual, and answer with neutral values.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int startOffset, int endOffset) const override
    {
        // mid() takes a length, so the exclusive end offset is turned into one.
        return m_text.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(m_text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

private:
    QString m_text;
};

LogPanelAccessible* interfaceOf(LogPanel& panel)
{
    // Qt keeps the interface it hands out, so the caller must not delete it. The cast gives null
    // when there is no interface or it is of another class, and callers have to check for that.
    return dynamic_cast<LogPanelAccessible*>(QAccessible::queryAccessibleInterface(&panel));
}
} // namespace

namespace
{
std::function<void(QAccessibleEvent*)>& listenerForTesting()
{
    // A static local is built on first use, and returning it by reference lets the setter and the
    // readers share one listener.
    static std::function<void(QAccessibleEvent*)> listener;
    return listener;
}

void announce(QAccessibleEvent& event)
{
    // An empty std::function tests false, so without a listener the event goes to the platform.
    // The event is a local of the caller: a listener may use the pointer during the call but must
    // not keep it.
    if (listenerForTesting())
        listenerForTesting()(&event);
    else
        QAccessible::updateAccessibility(&event);
}
} // namespace

bool LogPanelAccessible::readerListens()
{
    return QAccessible::isActive() || listenerForTesting();
}

void LogPanelAccessible::setListenerForTesting(std::function<void(QAccessibleEvent*)> listener)
{
    listenerForTesting() = std::move(listener);
}

LogPanelAccessible::LogPanelAccessible(LogPanel* panel)
    : QAccessibleWidget(panel, QAccessible::EditableText)
{ }

LogPanel& LogPanelAccessible::panel() const
{
    // The constructor takes nothing but a LogPanel, which is what makes this unchecked cast valid.
    return *static_cast<LogPanel*>(widget());
}

void LogPanelAccessible::announceLines(LogPanel& panel, qsizetype first)
{
    LogPanelAccessible* accessible = interfaceOf(panel);
    // Nothing was appended when first is past the last line, so no event is sent.
    if (!accessible || first >= panel.m_lines.size())
        return;
    // The text gains a line feed before the first new line, unless it was empty.
    const int position = first == 0 ? 0 : accessible->startOf(first) - 1;
    // Example: "ab" and "cd" are followed by a new "ef", so first is 2 and its start is 6. The
    // event then says "\nef" was inserted at 5, which was the length of the old text.
    QString inserted = first == 0 ? QString() : QStringLiteral("\n");
    inserted += panel.m_lines.joined(first, panel.m_lines.size() - 1);
    QAccessibleTextInsertEvent event(&panel, position, inserted);
    announce(event);
}

void LogPanelAccessible::announceCaret(LogPanel& panel)
{
    if (LogPanelAccessible* accessible = interfaceOf(panel)) {
        QAccessibleTextCursorEvent event(&panel, accessible->cursorPosition());
        announce(event);
    }
}

void* LogPanelAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as a void*, so it has to be converted to the text interface here: with
    // two base classes that part of the object has its own address, and a plain this would point
    // at the wrong one.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LogPanelAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The role given to the base class is EditableText, so the read-only flag is what tells a
    // reader that typing is not possible.
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString LogPanelAccessible::text(QAccessible::Text type) const
{
    // The value of a text is the text itself: a reader takes it from the text interface instead.
    if (type == QAccessible::Value)
        return {};
    return QAccessibleWidget::text(type);
}

int LogPanelAccessible::startOf(qsizetype line) const
{
    // Extends the cache up to the wanted line; each start is the previous start plus that line's
    // length plus 1 for its line feed. The lines "ab", "" and "cde" start at 0, 3 and 4. Cached
    // starts are never recomputed, so removing or changing a line would make them wrong.
    while (static_cast<qsizetype>(m_starts.size()) <= line) {
        const auto next = static_cast<qsizetype>(m_starts.size());
        m_starts.push_back(next == 0 ? 0 : m_starts.back() + lengthOf(next - 1) + 1);
    }
    return m_starts[static_cast<size_t>(line)];
}

int LogPanelAccessible::lengthOf(qsizetype line) const
{
    return static_cast<int>(panel().m_lines.line(line).size());
}

int LogPanelAccessible::characterCount() const
{
    const qsizetype count = panel().m_lines.size();
    // The last line has no line feed after it: "ab", "" and "cde" count 4 + 3 = 7 characters.
    return count == 0 ? 0 : startOf(count - 1) + lengthOf(count - 1);
}

qsizetype LogPanelAccessible::lineAt(int offset) const
{
    const qsizetype count = panel().m_lines.size();
    if (count == 0)
        return 0;
    // Called for its side effect: it fills the cache for each line, without which the search range
    // below would run past the end of the vector.
    startOf(count - 1);
    const auto after = std::upper_bound(m_starts.begin(), m_starts.begin() + count, offset);
    // A negative offset finds the very first start, which would give line -1, hence the lower
    // bound. An offset past the end gives the last line.
    return std::max<qsizetype>(0, (after - m_starts.begin()) - 1);
}

int LogPanelAccessible::offsetOf(qsizetype line, int column) const
{
    return panel().m_lines.isEmpty() ? 0 : startOf(line) + column;
}

void LogPanelAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const LogPanel& log = panel();
    if (selectionIndex != 0 || !log.hasSelection())
        return;
    // The anchor lies after the caret when the selection was made backwards. Positions compare by
    // line and then by column, so min and max put the two ends in text order.
    const auto start = std::min(log.m_anchor, log.m_cursor);
    const auto end = std::max(log.m_anchor, log.m_cursor);
    *startOffset = offsetOf(start.line, start.column);
    *endOffset = offsetOf(end.line, end.column);
}

int LogPanelAccessible::selectionCount() const
{
    return panel().hasSelection() ? 1 : 0;
}

void LogPanelAccessible::moveSelection(int anchor, int caret)
{
    // The reader's requests to select or to move the caret all end here; equal offsets leave a
    // bare caret with nothing selected.
    LogPanel& log = panel();
    if (log.m_lines.isEmpty())
        return;
    const auto position = [this](int offset) {
        const int bounded = std::clamp(offset, 0, characterCount());
        const qsizetype line = lineAt(bounded);
        return LogPanel::Position{line, std::min(bounded - startOf(line), lengthOf(line))};
    };
    log.m_anchor = position(anchor);
    log.m_cursor = position(caret);
    log.ensureLineVisible(log.m_cursor.line);
    log.viewport()->update();
}

void LogPanelAccessible::addSelection(int startOffset, int endOffset)
{
    // The panel has a single anchor and caret, so an added selection replaces the current one.
    moveSelection(startOffset, endOffset);
}

void LogPanelAccessible::removeSelection(int selectionIndex)
{
    // Pulls the anchor to the caret: the selection goes and the caret keeps its place.
    if (selectionIndex == 0)
        moveSelection(cursorPosition(), cursorPosition());
}

void LogPanelAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        moveSelection(startOffset, endOffset);
}

int LogPanelAccessible::cursorPosition() const
{
    const LogPanel& log = panel();
    return offsetOf(log.m_cursor.line, log.m_cursor.column);
}

void LogPanelAccessible::setCursorPosition(int position)
{
    moveSelection(position, position);
}

QString LogPanelAccessible::text(int startOffset, int endOffset) const
{
    const LogPanel& log = panel();
    const int count = characterCount();
    // -1 stands for the end of the text, as a reader asks for all of it.
    if (endOffset < 0)
        endOffset = count;
    startOffset = std::clamp(startOffset, 0, count);
    // Limiting the end to no less than the start turns a reversed range into an empty one.
    endOffset = std::clamp(endOffset, startOffset, count);
    // An empty log also leaves here, since both offsets are then 0; below this point the lines
    // looked up exist.
    if (startOffset == endOffset)
        return {};
    const qsizetype first = lineAt(startOffset);
    const qsizetype last = lineAt(endOffset - 1);
    QString lines = log.m_lines.joined(first, last);
    // A range may end with the line feed after its last line.
    if (endOffset > startOf(last) + lengthOf(last))
        lines += u'\n';
    // The joined text begins at the start of the first line, so the offset is made relative to
    // that. For the range 1 to 4 of "ab" and "cde", mid(1, 3) gives "b\nc".
    return lines.mid(startOffset - startOf(first), endOffset - startOffset);
}

// A line is its text with the line feed that ends it, as a text editor gives its lines.
QString LogPanelAccessible::lineText(qsizetype line, Direction direction, int* startOffset, int* endOffset) const
{
    const qsizetype count = panel().m_lines.size();
    if (direction == Direction::Before)
        --line;
    else if (direction == Direction::After)
        ++line;
    // Stepping before the first line or after the last one lands outside the log and is reported
    // by offsets of -1.
    if (count == 0 || line < 0 || line >= count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = startOf(line);
    *endOffset = *startOffset + lengthOf(line) + (line + 1 < count ? 1 : 0);
    // With "ab" and "cde" the ranges are 0 to 3 and 3 to 6: the last line has no line feed to
    // include. An empty last line gives an empty text but still valid, equal offsets.
    return text(*startOffset, *endOffset);
}

QString LogPanelAccessible::nearText(
    int offset, QAccessible::TextBoundaryType boundaryType, Direction direction, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    // An offset equal to count is let through, since the caret may stand after the last character.
    if (count == 0 || offset < 0 || offset > count)
        return {};
    // A line of the log is one paragraph, so both kinds get the same answer; the rows a long line
    // is wrapped into are not told apart.
    if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary)
        return lineText(lineAt(std::min(offset, count - 1)), direction, startOffset, endOffset);
    if (boundaryType == QAccessible::NoBoundary) {
        // The whole text has nothing before or after it, so the offsets stay -1.
        if (direction != Direction::At)
            return {};
        *startOffset = 0;
        *endOffset = count;
        return text(0, count);
    }
    // Characters, words and sentences never reach past the neighbouring lines.
    const qsizetype line = lineAt(std::min(offset, count - 1));
    const qsizetype first = std::max<qsizetype>(0, line - 1);
    const qsizetype last = std::min(panel().m_lines.size() - 1, line + 1);
    const int base = startOf(first);
    const PieceOfText piece(panel().m_lines.joined(first, last));
    int start = -1;
    int end = -1;
    QString found;
    switch (direction) {
    case Direction::Before:
        found = piece.textBeforeOffset(offset - base, boundaryType, &start, &end);
        break;
    case Direction::At:
        found = piece.textAtOffset(offset - base, boundaryType, &start, &end);
        break;
    case Direction::After:
        found = piece.textAfterOffset(offset - base, boundaryType, &start, &end);
        break;
    }
    // When nothing is found start stays negative; adding base to it would make it look like a real
    // offset.
    if (start >= 0) {
        *startOffset = base + start;
        *endOffset = base + end;
    }
    return found;
}

QString LogPanelAccessible::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    return nearText(offset, boundaryType, Direction::Before, startOffset, endOffset);
}

QString LogPanelAccessible::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    return nearText(offset, boundaryType, Direction::After, startOffset, endOffset);
}

QString LogPanelAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    return nearText(offset, boundaryType, Direction::At, startOffset, endOffset);
}

QRect LogPanelAccessible::characterRect(int offset) const
{
    const LogPanel& log = panel();
    if (log.m_lines.isEmpty() || offset < 0 || offset >= characterCount())
        return {};
    const qsizetype line = lineAt(offset);
    const QRect place = log.lineRect(line);
    if (place.isEmpty())
        return {};
    // The line is laid out afresh through the panel's own layOut, because the character's row and
    // x position depend on how the line is wrapped.
    QTextLayout layout(log.m_lines.line(line), log.font(), log.viewport());
    log.layOut(layout);
    const int column = offset - startOf(line);
    const QTextLine row = layout.lineForTextPosition(column);
    if (!row.isValid())
        return {};
    const qreal left = row.cursorToX(column);
    // The line feed at the end of a line has no glyph, so it is given a width of one pixel.
    const qreal right = column < layout.text().size() ? row.cursorToX(column + 1) : left + 1;
    // In right-to-left text the next cursor position lies to the left, so the smaller x is the
    // edge and the width is the absolute difference. A character without a width of its own still
    // gets one pixel.
    const QRect inViewport(place.left() + qRound(std::min(left, right)), place.top() + qRound(row.y()),
        std::max(1, qRound(std::abs(right - left))), qRound(row.height()));
    // Accessibility rectangles are in screen coordinates, while the panel works in those of its
    // viewport.
    return {log.viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
}

int LogPanelAccessible::offsetAtPoint(const QPoint& point) const
{
    const LogPanel& log = panel();
    const QPoint inViewport = log.viewport()->mapFromGlobal(point);
    // A point outside the viewport is over no character, even if it is over the scroll bar, and
    // gives -1.
    if (log.m_lines.isEmpty() || !log.viewport()->rect().contains(inViewport))
        return -1;
    const auto at = log.positionAt(inViewport);
    return offsetOf(at.line, at.column);
}

void LogPanelAccessible::scrollToSubstring(int startIndex, int)
{
    LogPanel& log = panel();
    // Just the line holding the start is brought into view; the end of the range is not
    // considered.
    if (!log.m_lines.isEmpty())
        log.ensureLineVisible(lineAt(std::clamp(startIndex, 0, characterCount())));
}

QString LogPanelAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    // One plain style for the whole text.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace vortak
