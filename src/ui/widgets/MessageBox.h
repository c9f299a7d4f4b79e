// SPDX-License-Identifier: GPL-3.0-or-later
// Every modal box and file chooser goes through here, so that tests can answer them.
#pragma once

#include "game/Notices.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

namespace vortak
{

class MessageBox final
{
public:
    using Icon = Notices::Icon;

    /// Loads Qt's own Russian texts (qtbase_ru) for every standard dialog and context menu; false
    /// when they are not installed. The boxes here set their button texts themselves either way.
    static bool installTranslations();

    /// A box with one OK button.
    static void show(QWidget* parent, const QString& title, const QString& text, Icon icon);
    /// A Yes/No question, preceded by the information beep when beep is true. True on Yes.
    static bool ask(
        QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::Question, bool beep = true);
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& filter);
    /// Starts in the current working folder, or with suggested (a path) chosen; a name typed without
    /// an ending gets defaultSuffix before the chooser closes. Replacing an existing file asks nothing.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
        const QString& defaultSuffix = {}, const QString& suggested = {});
    /// The suggestion of the last getSaveFileName (for tests).
    static QString lastSuggestedFileName();

    // Test seam: the next question is answered without showing a box; every box shown is recorded.
    static void setNextAnswer(bool yes);
    static void setNextFileName(const QString& fileName);
    struct Shown
    {
        QString title;
        QString text;
        Icon icon;
    };
    static QList<Shown> shownBoxes();
    static void clearShown();
    /// When set, any box without a prepared answer is answered No/OK instead of blocking a test.
    static void setNonInteractive(bool on);
    /// Without windows: every box and file chooser becomes one line for the log instead, questions
    /// are answered No and no file is chosen. An empty handler shows boxes again.
    static void setLogHandler(std::function<void(const QString&)> handler);
};

/// The logic's boxes shown over a window (or as log lines, when the program runs without windows).
class BoxNotices final : public Notices
{
public:
    explicit BoxNotices(QWidget* parent = nullptr)
        : m_parent(parent)
    { }
    void show(const QString& title, const QString& text, Icon icon) override
    {
        MessageBox::show(m_parent, title, text, icon);
    }
    bool ask(const QString& title, const QString& text, Icon icon = Icon::Question, bool beep = true) override
    {
        return MessageBox::ask(m_parent, title, text, icon, beep);
    }

private:
    QWidget* m_parent;
};

} // namespace vortak
