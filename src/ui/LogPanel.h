// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>

namespace vortak
{

/// The read-only log text of the group "Логи". Lines are only ever appended; appending stays cheap
/// with hundreds of thousands of lines (no undo history, no block limit, no re-layout of the rest).
class LogPanel final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LogPanel(QWidget* parent = nullptr);

    /// Appends one line and keeps the newest line in view.
    void appendLine(const QString& line);
    int lineCount() const;
    QString lastLine() const;
};

} // namespace vortak
