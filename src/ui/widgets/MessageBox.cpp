// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/MessageBox.h"

#include "shell/text/QtTranslations.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <optional>

namespace vortak
{

namespace
{
std::optional<bool> g_nextAnswer;
std::optional<QString> g_nextFileName;
QString g_suggestedFileName;
QList<MessageBox::Shown> g_shown;
bool g_nonInteractive = false;
std::function<void(const QString&)> g_logHandler;

void logBox(const QString& title, const QString& text, const QString& answer = {})
{
    g_logHandler(Notices::logLine(title, text, answer));
}

QMessageBox::Icon toQt(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::Information:
        return QMessageBox::Information;
    case MessageBox::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBox::Icon::Error:
        return QMessageBox::Critical;
    case MessageBox::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
// Qt's Russian catalogue leaves "OK" in Latin letters, and it may be missing altogether.
void setButtonTexts(QMessageBox& box)
{
    const std::pair<QMessageBox::StandardButton, const char16_t*> texts[] = {
        {QMessageBox::Yes, u"Да"}, {QMessageBox::No, u"Нет"}, {QMessageBox::Ok, u"ОК"}};
    for (const auto& [button, text] : texts) {
        if (QAbstractButton* shown = box.button(button))
            shown->setText(QString::fromUtf16(text));
    }
}

// Both choosers start in the program's working folder.
QString runFileDialog(QWidget* parent, const QString& caption, const QString& filter, QFileDialog::AcceptMode mode,
    const QString& defaultSuffix = {}, const QString& suggested = {})
{
    QFileDialog dialog(parent, caption, QDir::currentPath(), filter);
    if (!suggested.isEmpty()) {
        dialog.setDirectory(QFileInfo(suggested).absolutePath());
        dialog.selectFile(QFileInfo(suggested).fileName());
    }
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (mode == QFileDialog::AcceptSave) {
        // The chooser adds the ending itself: added afterwards, it would name a file the user never
        // saw in the chooser, and replace it unseen. Replacing a file asks nothing.
        dialog.setDefaultSuffix(defaultSuffix);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файла:"));
    dialog.setLabelText(
        QFileDialog::Accept, mode == QFileDialog::AcceptOpen ? QStringLiteral("Открыть") : QStringLiteral("Сохранить"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
} // namespace

bool MessageBox::installTranslations()
{
    return installQtTranslations();
}

void MessageBox::show(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    // Without windows the log keeps them; a service running for months must not keep them twice.
    if (!g_logHandler)
        g_shown.append({title, text, icon});
    if (g_nextAnswer) {
        g_nextAnswer.reset();
        return;
    }
    if (g_logHandler) {
        logBox(title, text);
        return;
    }
    if (g_nonInteractive)
        return;
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
    setButtonTexts(box);
    box.exec();
}

bool MessageBox::ask(QWidget* parent, const QString& title, const QString& text, Icon icon, bool beep)
{
    if (!g_logHandler)
        g_shown.append({title, text, icon});
    if (g_nextAnswer) {
        const bool yes = *g_nextAnswer;
        g_nextAnswer.reset();
        return yes;
    }
    if (g_logHandler) {
        logBox(title, text, QStringLiteral("ответ: Нет"));
        return false;
    }
    if (g_nonInteractive)
        return false;
    if (beep)
        QApplication::beep();
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    setButtonTexts(box);
    return box.exec() == QMessageBox::Yes;
}

namespace
{
/// The answer of a file chooser that is not shown: a test's prepared name, or none where boxes are
/// log lines or must not block; nullopt when the chooser is to be shown.
std::optional<QString> fileNameWithoutChooser(const QString& caption, const QString& filter)
{
    if (g_nextFileName) {
        QString name = *g_nextFileName;
        g_nextFileName.reset();
        return name;
    }
    if (g_logHandler) {
        logBox(caption, filter, QStringLiteral("файл не выбран"));
        return QString();
    }
    if (g_nonInteractive)
        return QString();
    return std::nullopt;
}
} // namespace

QString MessageBox::getOpenFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    if (auto name = fileNameWithoutChooser(caption, filter))
        return *name;
    return runFileDialog(parent, caption, filter, QFileDialog::AcceptOpen);
}

QString MessageBox::getSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
    const QString& defaultSuffix, const QString& suggested)
{
    g_suggestedFileName = suggested;
    if (auto name = fileNameWithoutChooser(caption, filter))
        return *name;
    return runFileDialog(parent, caption, filter, QFileDialog::AcceptSave, defaultSuffix, suggested);
}

QString MessageBox::lastSuggestedFileName()
{
    return g_suggestedFileName;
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

void MessageBox::setLogHandler(std::function<void(const QString&)> handler)
{
    g_logHandler = std::move(handler);
}

void MessageBox::setNonInteractive(bool on)
{
    g_nonInteractive = on;
}

} // namespace vortak
