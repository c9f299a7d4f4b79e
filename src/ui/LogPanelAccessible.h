// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <functional>
#include <vector>

namespace vortak
{

class LogPanel;

/// What a screen reader reads of the log: a read-only multi-line text, the lines joined by line
/// feeds, with the panel's caret and selection, each new line announced as inserted text. Offsets
/// are counted per line as they are first needed, so that a log of weeks costs nothing until a
/// reader asks.
class LogPanelAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LogPanelAccessible(LogPanel* panel);

    /// Whether a screen reader listens: only then are lines and caret moves announced, since each
    /// announcement counts the text.
    static bool readerListens();
    /// Announcements go to listener instead of the platform's reader (none: to the reader again).
    static void setListenerForTesting(std::function<void(QAccessibleEvent*)> listener);
    /// The lines from first on were appended: a reader hears them as text inserted at the end.
    static void announceLines(LogPanel& panel, qsizetype first);
    /// The caret moved (by a key): a reader reads the line it is on.
    static void announceCaret(LogPanel& panel);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    QString textAfterOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    QString textAtOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    enum class Direction { Before, At, After };

    LogPanel& panel() const;
    /// Where line starts in the whole text.
    int startOf(qsizetype line) const;
    int lengthOf(qsizetype line) const;
    /// The line that holds offset (a line feed belongs to the line it ends).
    qsizetype lineAt(int offset) const;
    int offsetOf(qsizetype line, int column) const;
    void moveSelection(int anchor, int caret);
    QString lineText(qsizetype line, Direction direction, int* startOffset, int* endOffset) const;
    QString nearText(int offset, QAccessible::TextBoundaryType boundaryType, Direction direction, int* startOffset,
        int* endOffset) const;

    // The start of each line counted so far; lines are only ever appended.
    mutable std::vector<int> m_starts;
};

} // namespace vortak
