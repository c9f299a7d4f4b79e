// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/LogLines.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <vector>

class QMenu;
class QTextLayout;

namespace vortak
{

/// The read-only log text of the group "Логи". Every line of the run is kept (compactly, see
/// LogLines); only the lines in view are laid out and painted, so a panel with hundreds of
/// thousands of lines costs little memory and appends as fast as an empty one. The scroll bar
/// counts lines; wrapped lines keep their full height. A caret, shown while the panel has the
/// focus, moves by the arrow keys so that a screen reader can read line by line.
class LogPanel final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit LogPanel(QWidget* parent = nullptr);
    ~LogPanel() override;

    /// Appends one line. The newest line stays in view unless the user has scrolled up; the view
    /// and its scroll bar catch up when the event loop next runs.
    void appendLine(const QString& line);
    int lineCount() const;
    QString lastLine() const;
    QString toPlainText() const;

    /// The file the log is mirrored to, offered by the context menu ("" while there is none).
    void setLogFilePath(const QString& path);

    QString selectedText() const;
    void copy() const;
    void selectAll();
    /// Where the line is shown in the viewport; an empty rectangle when it is out of view.
    QRect lineRect(qsizetype line) const;
    /// The menu the right button opens; the caller owns it.
    QMenu* createContextMenu();

Q_SIGNALS:
    /// The context menu's "Статистика".
    void statisticsRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class LogPanelAccessible;

    struct Position
    {
        qsizetype line = 0;
        int column = 0;
        // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 finds a 0 in the defaulted comparison itself.
        auto operator<=>(const Position&) const = default;
    };
    struct Placed
    {
        qsizetype line;
        int top;
        int height;
    };

    void showAppendedLines();
    void layOut(QTextLayout& layout) const;
    int lineHeight(qsizetype line) const;
    std::vector<Placed> placedLines() const;
    void updateScrollRange();
    Position positionAt(const QPoint& point) const;
    Position endOf(qsizetype line) const;
    /// Moves the caret, the selection's anchor with it unless selecting; keeps it in view.
    void moveCaret(Position to, bool selecting);
    /// A key that moves the caret; false for any other key.
    bool moveCaretFor(const QKeyEvent& key);
    void ensureLineVisible(qsizetype line);
    void openContextMenu(const QPoint& globalPos);
    bool hasSelection() const { return m_anchor != m_cursor; }
    void openLogFile();
    void openLogFolder();

    LogLines m_lines;
    // Laid-out heights in pixels for the current width, 0 until a line is first needed.
    mutable std::vector<quint16> m_heights;
    int m_layoutWidth = -1;
    QString m_logFilePath;
    Position m_anchor;
    Position m_cursor;
    bool m_selecting = false;
    QPoint m_dragPoint;
    QBasicTimer m_dragScroll;
    bool m_rangePending = false;
    bool m_followPending = false;
};

} // namespace vortak
