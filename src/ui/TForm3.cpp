// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm3.h"

#include "ui/AccessibleInterfaces.h"
#include "ui/TrayIcon.h"
#include "ui/widgets/MessageBox.h"
#include "ui/widgets/WindowPlace.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace vortak
{

// Lays out a small settings dialog of fixed size and offers its controls to other code through the
// getters and setters of a display interface. The controls themselves hold the state, with no
// second copy, and saving is only announced by a signal. The boss list file is chosen in
// Button1Click(), reached from the "..." button or from the second check box when the path is
// still empty. toggleFrom() shows and hides the dialog and places it over the window given to
// setAnchor(), until it has once been placed over a visible one.
TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    installAccessibleInterfaces();
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Дополнительные настройки"));
    setWindowIcon(TrayIcon::programIcon());
    setFixedSize(ClientWidth, ClientHeight);

    m_group = new QGroupBox(QStringLiteral("Настройки"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    // Gives 222 by 160 from the client size of 230 by 166, a margin of 4 at the sides and below
    // and 2 above. The coordinates passed to place() count from this group's corner.
    m_group->setGeometry(4, 2, ClientWidth - 8, ClientHeight - 6);
    const auto place = [](QWidget* widget, const char* name, int x, int y, int width, int height) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(x, y, width, height);
    };
    m_checkBox1 = new QCheckBox(QStringLiteral("&Загружать настройки"), m_group);
    place(m_checkBox1, "CheckBox1", 8, 16, 206, 17);
    m_checkBox2 = new QCheckBox(QStringLiteral("Загружать &список боссов"), m_group);
    place(m_checkBox2, "CheckBox2", 8, 34, 206, 17);
    m_edit1 = new QLineEdit(m_group);
    place(m_edit1, "Edit1", 8, 53, 176, 21);
    m_edit1->setAccessibleName(QStringLiteral("Файл списка боссов"));
    m_button1 = new QPushButton(QStringLiteral("..."), m_group);
    place(m_button1, "Button1", 188, 53, 26, 21);
    // "..." says nothing read aloud.
    m_button1->setAccessibleName(QStringLiteral("Выбрать файл списка боссов"));
    m_button1->setToolTip(m_button1->accessibleName());
    m_button2 = new QPushButton(QStringLiteral("С&охранить настройки"), m_group);
    place(m_button2, "Button2", 8, 77, 206, 22);
    // Elsewhere the program starts when the user logs in, which "Windows" would misname.
#ifdef Q_OS_WIN
    m_checkBox3 = new QCheckBox(QStringLiteral("Запуск при старте &Windows"), m_group);
#else
    m_checkBox3 = new QCheckBox(QStringLiteral("Запуск при &входе в систему"), m_group);
#endif
    place(m_checkBox3, "CheckBox3", 8, 101, 206, 17);
    m_radioButton1 = new QRadioButton(QStringLiteral("&Ручной вход"), m_group);
    // The two choices one above the other: side by side their captions do not fit.
    place(m_radioButton1, "RadioButton1", 8, 119, 206, 17);
    m_radioButton2 = new QRadioButton(QStringLiteral("&Автоматический вход"), m_group);
    place(m_radioButton2, "RadioButton2", 8, 137, 206, 17);
    // Radio buttons with the same parent exclude each other, so from here on exactly one of the
    // two is checked, and manual login is the starting choice.
    m_radioButton1->setChecked(true);

    // Each call puts its second widget right after its first, so the chain must run from the top
    // down. A new control needs its own link at its place.
    setTabOrder(m_checkBox1, m_checkBox2);
    setTabOrder(m_checkBox2, m_edit1);
    setTabOrder(m_edit1, m_button1);
    setTabOrder(m_button1, m_button2);
    setTabOrder(m_button2, m_checkBox3);
    setTabOrder(m_checkBox3, m_radioButton1);
    setTabOrder(m_radioButton1, m_radioButton2);

    // A window of its own that no button closes: Escape closes it as a dialog's would.
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
    // A cancelled choice changes nothing here, so the result is dropped. CheckBox2Click() does
    // need it.
    connect(m_button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_button2, &QPushButton::clicked, this, &TForm3::saveRequested);
    // Only the user's own check (clicked, not toggled) asks for a file; a programmatic one asks
    // through checkLoadBossList.
    connect(m_checkBox2, &QCheckBox::clicked, this, &TForm3::CheckBox2Click);
    hide();
}

void TForm3::toggleFrom(const QString& caption)
{
    // Set before the visibility test, so the caption is taken over on hiding too. The file dialog
    // also uses it as its title.
    setWindowTitle(caption);
    if (isVisible()) {
        hide();
        return;
    }
    // Over the window whose button opened it; where the player moved it later, it stays.
    if (!m_placed) {
        placeOver(*this, m_anchor);
        // Counts as placed only if the anchor was on screen. Opened while the main window is in
        // the tray, the dialog is placed anew on its next showing.
        m_placed = m_anchor != nullptr && m_anchor->isVisible();
    }
    show();
    raise();
    activateWindow();
}

void TForm3::setAnchor(const QWidget* window)
{
    m_anchor = window;
}

// An empty answer, or a path that is not an existing file, leaves the box as it was and returns
// false. A chosen file is stored as an absolute path, so it does not depend on the working
// directory.
bool TForm3::Button1Click()
{
    const QString file = MessageBox::getOpenFileName(this, windowTitle(), QStringLiteral("Текстовый файл (*.txt)"));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    m_edit1->setText(QFileInfo(file).absoluteFilePath());
    return true;
}

// The conditions run from left to right, so the file dialog opens only for a box being checked
// with no path yet. With an empty path and a cancelled dialog the box goes back to unchecked.
// setChecked() does not emit clicked, so this does not call itself again.
void TForm3::CheckBox2Click(bool checked)
{
    if (checked && m_edit1->text().isEmpty() && !Button1Click())
        m_checkBox2->setChecked(false);
}

bool TForm3::loadSettingsChecked() const
{
    return m_checkBox1->isChecked();
}

void TForm3::setLoadSettingsChecked(bool checked)
{
    m_checkBox1->setChecked(checked);
}

bool TForm3::loadBossListChecked() const
{
    return m_checkBox2->isChecked();
}

// Checking from code emits no clicked signal, hence the direct call to the handler. A caller that
// knows the path should pass it to setBossListPath() first: with an empty path this opens the file
// dialog, and the box ends unchecked if the user cancels.
void TForm3::checkLoadBossList()
{
    if (m_checkBox2->isChecked())
        return;
    m_checkBox2->setChecked(true);
    CheckBox2Click(true);
}

QString TForm3::bossListPath() const
{
    return m_edit1->text();
}

void TForm3::setBossListPath(const QString& path)
{
    m_edit1->setText(path);
}

bool TForm3::autoStartChecked() const
{
    return m_checkBox3->isChecked();
}

void TForm3::setAutoStartChecked(bool checked)
{
    m_checkBox3->setChecked(checked);
}

bool TForm3::autoLoginChosen() const
{
    return m_radioButton2->isChecked();
}

// Checks the wanted button and lets the exclusion clear the other one. Unchecking would not work,
// since Qt ignores setChecked(false) on the checked button of an exclusive group.
void TForm3::setAutoLoginChosen(bool automatic)
{
    (automatic ? m_radioButton2 : m_radioButton1)->setChecked(true);
}

} // namespace vortak
