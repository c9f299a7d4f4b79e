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

/// Forwards to the notices set last, and to the fallback while none is: a flow that holds its
/// notices from its start can be given other ones later (the service's control page).
class RelayedNotices final : public Notices
{
public:
    explicit RelayedNotices(Notices& fallback)
        : m_fallback(fallback)
    { }

    /// nullptr: the fallback again.
    void setTarget(Notices* target) { m_target = target; }

    void show(const QString& title, const QString& text, Icon icon) override { current().show(title, text, icon); }
    bool ask(const QString& title, const QString& text, Icon icon = Icon::Question, bool beep = true) override
    {
        return current().ask(title, text, icon, beep);
    }

private:
    Notices& current() const { return m_target ? *m_target : m_fallback; }

    Notices& m_fallback;
    Notices* m_target = nullptr;
};

} // namespace vortak
