// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogPanel.h"

#include "ui/AccessibleInterfaces.h"
#include "ui/LogPanelAccessible.h"
#include "ui/widgets/AccessibleRenewal.h"
#include "ui/widgets/KeyboardMenu.h"
#include "ui/widgets/MessageBox.h"
#include "ui/widgets/UrlOpener.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace vortak
{

namespace
{
// The space around the text, as a plain text editor leaves it.
constexpr int Margin = 4;
// Each tick scrolls by one line, so a drag held past the edge moves about 20 lines a second.
constexpr int DragScrollMs = 50;
} // namespace

LogPanel::LogPanel(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    installAccessibleInterfaces();
    setObjectName(QStringLiteral("Memo1"));
    setAccessibleName(QStringLiteral("Логи"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    renewAccessibleInterface(*this);
    new KeyboardMenu(*this, [this] {
        const QRect caretLine = lineRect(m_cursor.line);
        openContextMenu(viewport()->mapToGlobal(caretLine.isEmpty() ? QPoint(Margin, Margin) : caretLine.topLeft()));
    });
}

LogPanel::~LogPanel() = default;

void LogPanel::appendLine(const QString& line)
{
    const qsizetype first = m_lines.size();
    m_lines.append(line);
    if (LogPanelAccessible::readerListens())
        LogPanelAccessible::announceLines(*this, first);
    m_heights.resize(static_cast<size_t>(m_lines.size()), 0);
    // The scroll range follows once per burst of lines: every change of it costs the scroll area a
    // queued call of its own, and a burst of thousands would pile them up until the loop runs.
    if (!m_rangePending) {
        m_rangePending = true;
        const QScrollBar* bar = verticalScrollBar();
        m_followPending = bar->value() == bar->maximum();
        QMetaObject::invokeMethod(this, &LogPanel::showAppendedLines, Qt::QueuedConnection);
    }
}

// Ends a burst of appendLine() calls. The pending flag is cleared first, so that the next line
// queues a new call.
void LogPanel::showAppendedLines()
{
    m_rangePending = false;
    QScrollBar* bar = verticalScrollBar();
    // This has to be read before updateScrollRange() can raise the maximum; afterwards a view at
    // the old end would look scrolled up and stop following.
    const bool following = m_followPending || bar->value() == bar->maximum();
    updateScrollRange();
    if (following)
        bar->setValue(bar->maximum());
    viewport()->update();
}

int LogPanel::lineCount() const
{
    return static_cast<int>(m_lines.size());
}

QString LogPanel::lastLine() const
{
    return m_lines.isEmpty() ? QString() : m_lines.line(m_lines.size() - 1);
}

QString LogPanel::toPlainText() const
{
    return m_lines.isEmpty() ? QString() : m_lines.joined(0, m_lines.size() - 1);
}

void LogPanel::setLogFilePath(const QString& path)
{
    m_logFilePath = path;
}

QString LogPanel::selectedText() const
{
    if (!hasSelection())
        return {};
    const Position start = std::min(m_anchor, m_cursor);
    const Position end = std::max(m_anchor, m_cursor);
    if (start.line == end.line)
        return m_lines.line(start.line).mid(start.column, end.column - start.column);
    QString text = m_lines.line(start.line).mid(start.column);
    text += u'\n';
    // Adjacent lines have nothing between them; without this test the second '\n' would put an
    // empty line into the copied text.
    if (end.line - start.line > 1) {
        text += m_lines.joined(start.line + 1, end.line - 1);
        text += u'\n';
    }
    text += m_lines.line(end.line).left(end.column);
    return text;
}

void LogPanel::copy() const
{
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void LogPanel::selectAll()
{
    if (m_lines.isEmpty())
        return;
    m_anchor = {};
    m_cursor = endOf(m_lines.size() - 1);
    viewport()->update();
}

QRect LogPanel::lineRect(qsizetype line) const
{
    for (const Placed& placed : placedLines()) {
        if (placed.line == line)
            return {Margin, placed.top, viewport()->width() - 2 * Margin, placed.height};
    }
    return {};
}

QMenu* LogPanel::createContextMenu()
{
    auto* menu = new QMenu(this);
    QAction* copyAction = menu->addAction(QStringLiteral("Копировать"), this, [this] { copy(); });
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    QAction* allAction = menu->addAction(QStringLiteral("Выделить всё"), this, [this] { selectAll(); });
    allAction->setShortcut(QKeySequence::SelectAll);
    allAction->setEnabled(!m_lines.isEmpty());
    menu->addSeparator();
    QAction* fileAction = menu->addAction(QStringLiteral("Открыть файл лога"), this, [this] { openLogFile(); });
    QAction* folderAction = menu->addAction(QStringLiteral("Открыть папку с логом"), this, [this] { openLogFolder(); });
    fileAction->setEnabled(!m_logFilePath.isEmpty());
    folderAction->setEnabled(!m_logFilePath.isEmpty());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Статистика"), this, &LogPanel::statisticsRequested);
    return menu;
}

bool LogPanel::event(QEvent* event)
{
    // Copy and select all belong to the panel while it has the focus, not to a window shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which
            // keyPressEvent() then handles.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void LogPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const Position start = std::min(m_anchor, m_cursor);
    const Position end = std::max(m_anchor, m_cursor);
    QTextCharFormat selectedFormat;
    selectedFormat.setBackground(palette().brush(QPalette::Highlight));
    selectedFormat.setForeground(palette().brush(QPalette::HighlightedText));
    for (const Placed& placed : placedLines()) {
        QTextLayout layout(m_lines.line(placed.line), font(), viewport());
        layOut(layout);
        QList<QTextLayout::FormatRange> selection;
        if (hasSelection() && placed.line >= start.line && placed.line <= end.line) {
            const int from = placed.line == start.line ? start.column : 0;
            const int to = placed.line == end.line ? end.column : static_cast<int>(layout.text().size());
            if (to > from)
                selection.append({from, to - from, selectedFormat});
        }
        layout.draw(&painter, QPointF(Margin, placed.top), selection);
        if (placed.line == m_cursor.line && hasFocus())
            layout.drawCursor(&painter, QPointF(Margin, placed.top), m_cursor.column);
        // A selected line break shows as a space's width of highlight after the line's text.
        if (hasSelection() && placed.line >= start.line && placed.line < end.line) {
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            const QRectF lineBreak(Margin + last.x() + last.naturalTextWidth(), placed.top + last.y(),
                fontMetrics().horizontalAdvance(u' '), last.height());
            painter.fillRect(lineBreak, selectedFormat.background());
        }
    }
}

void LogPanel::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    QScrollBar* bar = verticalScrollBar();
    // A new width or height can change how many lines the last page holds, so a view that stood at
    // the end is moved to the new end.
    const bool following = bar->value() == bar->maximum();
    updateScrollRange();
    if (following)
        bar->setValue(bar->maximum());
}

void LogPanel::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // No viewport has this width, so updateScrollRange() drops all the heights measured with
        // the old font.
        m_layoutWidth = -1;
        updateScrollRange();
    }
}

void LogPanel::scrollContentsBy(int, int)
{
    // The bar moves in lines of differing heights, so its deltas are no pixel distances by which
    // the picture could be shifted; everything in view is painted again.
    viewport()->update();
}

void LogPanel::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        bar->setValue(bar->minimum());
        moveCaret({}, false);
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        bar->setValue(bar->maximum());
        if (!m_lines.isEmpty())
            moveCaret({m_lines.size() - 1, 0}, false);
    } else if (!moveCaretFor(*event)) {
        return QAbstractScrollArea::keyPressEvent(event);
    }
    event->accept();
}

bool LogPanel::moveCaretFor(const QKeyEvent& key)
{
    if (m_lines.isEmpty())
        return false;
    const bool selecting = key.modifiers() & Qt::ShiftModifier;
    const qsizetype last = m_lines.size() - 1;
    const auto columnIn = [this](qsizetype line, int column) {
        return std::min(column, static_cast<int>(m_lines.line(line).size()));
    };
    Position to = m_cursor;
    if (key.matches(QKeySequence::MoveToPreviousLine) || key.matches(QKeySequence::SelectPreviousLine)) {
        to.line = std::max<qsizetype>(0, to.line - 1);
        to.column = columnIn(to.line, to.column);
    } else if (key.matches(QKeySequence::MoveToNextLine) || key.matches(QKeySequence::SelectNextLine)) {
        to.line = std::min(last, to.line + 1);
        to.column = columnIn(to.line, to.column);
    } else if (key.matches(QKeySequence::MoveToPreviousChar) || key.matches(QKeySequence::SelectPreviousChar)) {
        if (to.column > 0)
            --to.column;
        else if (to.line > 0)
            to = endOf(to.line - 1);
    } else if (key.matches(QKeySequence::MoveToNextChar) || key.matches(QKeySequence::SelectNextChar)) {
        if (to.column < m_lines.line(to.line).size())
            ++to.column;
        else if (to.line < last)
            to = {to.line + 1, 0};
    } else if (key.matches(QKeySequence::MoveToStartOfLine) || key.matches(QKeySequence::SelectStartOfLine)) {
        to.column = 0;
    } else if (key.matches(QKeySequence::MoveToEndOfLine) || key.matches(QKeySequence::SelectEndOfLine)) {
        to = endOf(to.line);
    } else {
        return false;
    }
    moveCaret(to, selecting);
    return true;
}

void LogPanel::moveCaret(Position to, bool selecting)
{
    m_cursor = to;
    if (!selecting)
        m_anchor = to;
    ensureLineVisible(to.line);
    viewport()->update();
    if (LogPanelAccessible::readerListens())
        LogPanelAccessible::announceCaret(*this);
}

void LogPanel::ensureLineVisible(qsizetype line)
{
    QScrollBar* bar = verticalScrollBar();
    for (int step = 0; step < 2; ++step) {
        const std::vector<Placed> placed = placedLines();
        if (placed.empty())
            return;
        if (line <= placed.front().line) {
            if (line < placed.front().line || placed.front().top < 0)
                bar->setValue(static_cast<int>(line));
            return;
        }
        const auto shown =
            std::find_if(placed.begin(), placed.end(), [line](const Placed& p) { return p.line == line; });
        if (shown != placed.end() && shown->top + shown->height <= viewport()->height())
            return;
        // Below the view, or cut by its bottom edge: one line further when it is the next one.
        const qsizetype beyond = shown == placed.end() ? line - placed.back().line : 1;
        bar->setValue(static_cast<int>(std::min<qsizetype>(bar->maximum(), bar->value() + beyond)));
    }
}

void LogPanel::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Coming to the log by the keyboard, the caret starts on the newest line in view, not on the
    // first line of the run that scrolled away long ago.
    const std::vector<Placed> placed = placedLines();
    const bool caretInView =
        std::any_of(placed.begin(), placed.end(), [this](const Placed& p) { return p.line == m_cursor.line; });
    if (!caretInView && !placed.empty() && !hasSelection() && event->reason() != Qt::MouseFocusReason)
        m_anchor = m_cursor = {placed.back().line, 0};
    viewport()->update();
}

void LogPanel::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void LogPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Position at = positionAt(event->position().toPoint());
    // With Shift the old anchor stays and the selection extends to the click. Otherwise both ends
    // meet at the click, which clears the selection.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = at;
    m_cursor = at;
    m_selecting = true;
    viewport()->update();
}

void LogPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragPoint = event->position().toPoint();
    // Held past the top or bottom edge, the view scrolls on its own so that a selection can reach
    // lines out of view; the timer runs only while that lasts.
    const bool outside = m_dragPoint.y() < 0 || m_dragPoint.y() >= viewport()->height();
    if (outside && !m_dragScroll.isActive())
        m_dragScroll.start(DragScrollMs, this);
    else if (!outside)
        m_dragScroll.stop();
    m_cursor = positionAt(m_dragPoint);
    viewport()->update();
}

void LogPanel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_dragScroll.timerId())
        return QAbstractScrollArea::timerEvent(event);
    // A pointer held still sends no move events, so each tick scrolls a step and finds the
    // selection's end again from the last drag point.
    verticalScrollBar()->triggerAction(
        m_dragPoint.y() < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    m_cursor = positionAt(m_dragPoint);
    viewport()->update();
}

void LogPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_selecting)
        return;
    m_selecting = false;
    m_dragScroll.stop();
    m_cursor = positionAt(event->position().toPoint());
    viewport()->update();
    QClipboard* clipboard = QApplication::clipboard();
    // On platforms with a separate mouse selection, such as X11, the text goes there and the
    // ordinary clipboard keeps its content.
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void LogPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_lines.isEmpty())
        return;
    // A word is a run of letters and digits around the click.
    const Position at = positionAt(event->position().toPoint());
    const QString text = m_lines.line(at.line);
    int from = at.column;
    int to = at.column;
    // In "abc-12" a click at column 5 widens to columns 4 and 6, selecting "12". With no letter or
    // digit on either side, both ends stay at the click and the selection is empty.
    while (from > 0 && text.at(from - 1).isLetterOrNumber())
        --from;
    while (to < text.size() && text.at(to).isLetterOrNumber())
        ++to;
    m_anchor = {at.line, from};
    m_cursor = {at.line, to};
    // The release that ends the double click now returns early from mouseReleaseEvent(), which
    // would otherwise move m_cursor from the word's end to the pointer.
    m_selecting = false;
    viewport()->update();
}

void LogPanel::contextMenuEvent(QContextMenuEvent* event)
{
    openContextMenu(event->globalPos());
}

void LogPanel::openContextMenu(const QPoint& globalPos)
{
    const std::unique_ptr<QMenu> menu(createContextMenu());
    menu->exec(globalPos);
}

// Wraps a line to the viewport's width less both margins and stacks its rows from y = 0.
// Measuring, painting and hit testing all go through here; a different wrapping in one of them
// would make them disagree.
void LogPanel::layOut(QTextLayout& layout) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // A viewport no wider than the two margins would leave a width of zero or less.
    const qreal width = std::max(1, viewport()->width() - 2 * Margin);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

int LogPanel::lineHeight(qsizetype line) const
{
    quint16& height = m_heights[static_cast<size_t>(line)];
    if (height == 0) {
        QTextLayout layout(m_lines.line(line), font(), viewport());
        layOut(layout);
        const qreal laidOut = std::ceil(layout.boundingRect().height());
        // Rounding up keeps the next line off this one's last row. The lower bound is 1 because 0
        // means not measured, and the upper bound is the largest quint16.
        height = static_cast<quint16>(std::clamp<qreal>(laidOut, 1, 65535));
    }
    return height;
}

// Gives the lines in view from top to bottom, with their tops in viewport pixels. Lines at the
// edges may be cut, and a log with no lines gives an empty list.
std::vector<LogPanel::Placed> LogPanel::placedLines() const
{
    std::vector<Placed> placed;
    const QScrollBar* bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    const qsizetype count = m_lines.size();
    // A maximum of 0 means that everything fits, and then the lines start at the top. Otherwise,
    // with a view 100 pixels high and three lines of 40, the tops from the newest up are 56, 16
    // and -24.
    if (bar->maximum() > 0 && bar->value() == bar->maximum()) {
        // At the end the newest line sits on the bottom edge, whatever the lines above it need.
        int bottom = viewHeight - Margin;
        for (qsizetype i = count - 1; i >= 0 && bottom > 0; --i) {
            const int height = lineHeight(i);
            bottom -= height;
            placed.push_back({i, bottom, height});
        }
        // They were collected from the newest up, while positionAt() expects the topmost line
        // first.
        std::reverse(placed.begin(), placed.end());
    } else {
        int top = Margin;
        for (qsizetype i = bar->value(); i < count && top < viewHeight; ++i) {
            const int height = lineHeight(i);
            placed.push_back({i, top, height});
            top += height;
        }
    }
    return placed;
}

// The scroll bar counts lines: its value is the line at the top, and its maximum the first line
// of the last page, where the view switches to resting the newest line on the bottom edge. Only
// the lines of that last page are laid out for it.
void LogPanel::updateScrollRange()
{
    // Wrapping depends on the width, so a new one makes every cached height stale; each is
    // measured again when next needed.
    if (viewport()->width() != m_layoutWidth) {
        m_layoutWidth = viewport()->width();
        std::fill(m_heights.begin(), m_heights.end(), 0);
    }
    const int available = viewport()->height() - 2 * Margin;
    qsizetype first = m_lines.size();
    int used = 0;
    // Counts back the lines that fit whole. With 92 pixels available and three lines of 40, two
    // fit, so first is 1 and the range is 0 to 1. If even the newest line is too tall, first stays
    // at the line count: the value before the maximum shows that line from its top, and the
    // maximum shows its end.
    while (first > 0) {
        const int height = lineHeight(first - 1);
        if (used + height > available)
            break;
        used += height;
        --first;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(first));
    bar->setPageStep(static_cast<int>(std::max<qsizetype>(1, m_lines.size() - first)));
}

LogPanel::Position LogPanel::positionAt(const QPoint& point) const
{
    const std::vector<Placed> placed = placedLines();
    if (placed.empty())
        return {};
    if (point.y() < placed.front().top)
        return {placed.front().line, 0};
    for (const Placed& line : placed) {
        if (point.y() >= line.top + line.height)
            continue;
        QTextLayout layout(m_lines.line(line.line), font(), viewport());
        layOut(layout);
        const qreal y = point.y() - line.top;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine row = layout.lineAt(i);
            // The line's height was rounded up, so a point can lie just below the last row; that
            // row takes it.
            if (y < row.y() + row.height() || i == layout.lineCount() - 1)
                return {line.line, row.xToCursor(point.x() - Margin)};
        }
    }
    return endOf(placed.back().line);
}

LogPanel::Position LogPanel::endOf(qsizetype line) const
{
    return {line, static_cast<int>(m_lines.line(line).size())};
}

void LogPanel::openLogFile()
{
    if (!UrlOpener::openLocal(m_logFilePath))
        MessageBox::show(this, QStringLiteral("Ошибка"),
            QStringLiteral("Не удалось открыть файл лога ") + m_logFilePath
                + QStringLiteral(". Откройте его вручную в любом текстовом редакторе."),
            MessageBox::Icon::Warning);
}

void LogPanel::openLogFolder()
{
    // absolutePath() leaves out the file name, so this is the folder that holds the log.
    const QString folder = QFileInfo(m_logFilePath).absolutePath();
    if (!UrlOpener::openLocal(folder))
        MessageBox::show(this, QStringLiteral("Ошибка"),
            QStringLiteral("Не удалось открыть папку ") + folder + QStringLiteral(". Откройте её вручную."),
            MessageBox::Icon::Warning);
}

} // namespace vortak
