// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <optional>

namespace vortak
{

namespace
{
std::optional<bool> g_nextAnswer;
std::optional<QString> g_nextFileName;
QList<MessageBox::Shown> g_shown;
bool g_nonInteractive = false;

QMessageBox::Icon toQt(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::Information:
        return QMessageBox::Information;
    case MessageBox::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBox::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void MessageBox::show(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    g_shown.append({title, text, icon});
    if (g_nextAnswer) {
        g_nextAnswer.reset();
        return;
    }
    if (g_nonInteractive)
        return;
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool MessageBox::ask(QWidget* parent, const QString& title, const QString& text, Icon icon, bool beep)
{
    g_shown.append({title, text, icon});
    if (g_nextAnswer) {
        const bool yes = *g_nextAnswer;
        g_nextAnswer.reset();
        return yes;
    }
    if (g_nonInteractive)
        return false;
    if (beep)
        QApplication::beep();
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

QString MessageBox::getOpenFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    if (g_nextFileName) {
        QString name = *g_nextFileName;
        g_nextFileName.reset();
        return name;
    }
    if (g_nonInteractive)
        return {};
    return QFileDialog::getOpenFileName(parent, caption, {}, filter);
}

QString MessageBox::getSaveFileName(
    QWidget* parent, const QString& caption, const QString& filter, const QString& defaultSuffix)
{
    if (g_nextFileName) {
        QString name = *g_nextFileName;
        g_nextFileName.reset();
        return name;
    }
    if (g_nonInteractive)
        return {};
    QFileDialog dialog(parent, caption, QDir::currentPath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The chooser adds the ending itself: added afterwards, it would name a file the user never
    // saw in the chooser, and replace it unseen.
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void MessageBox::setNextAnswer(bool yes)
{
    g_nextAnswer = yes;
}

void MessageBox::setNextFileName(const QString& fileName)
{
    g_nextFileName = fileName;
}

QList<MessageBox::Shown> MessageBox::shownBoxes()
{
    return g_shown;
}

void MessageBox::clearShown()
{
    g_shown.clear();
}

void MessageBox::setNonInteractive(bool on)
{
    g_nonInteractive = on;
}

} // namespace vortak
