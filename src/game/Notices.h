// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace vortak
{

/// The player's boxes as the logic raises them: a message with one OK button, a Yes/No question.
/// The windows show them as boxes; without windows each becomes one log line, and a question is
/// answered No.
class Notices
{
public:
    enum class Icon { Information, Warning, Error, Question };

    virtual ~Notices() = default;
    virtual void show(const QString& title, const QString& text, Icon icon) = 0;
    /// True on Yes; beep: the information beep before the question.
    virtual bool ask(const QString& title, const QString& text, Icon icon = Icon::Question, bool beep = true) = 0;

    /// The log line of a box: the title, then the text's lines as sentences of one line, then the
    /// answer given for the player (" — ответ: Нет"), if any.
    static QString logLine(const QString& title, const QString& text, const QString& answer = {});
};

/// Boxes as log lines, for the program without windows.
class LoggedNotices final : public Notices
{
public:
    explicit LoggedNotices(std::function<void(const QString&)> log);

    void show(const QString& title, const QString& text, Icon icon) override;
    bool ask(const QString& title, const QString& text, Icon icon = Icon::Question, bool beep = true) override;

private:
    std::function<void(const QString&)> m_log;
};

} // namespace vortak
