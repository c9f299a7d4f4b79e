// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogPanel.h"

#include <QScrollBar>
#include <QTextBlock>

namespace vortak
{

LogPanel::LogPanel(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("Memo1"));
    setReadOnly(true);
    setUndoRedoEnabled(false); // an undo stack would keep a second copy of every line
    setMaximumBlockCount(0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void LogPanel::appendLine(const QString& line)
{
    appendPlainText(line);
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

int LogPanel::lineCount() const
{
    return document()->blockCount();
}

QString LogPanel::lastLine() const
{
    return document()->lastBlock().text();
}

} // namespace vortak
