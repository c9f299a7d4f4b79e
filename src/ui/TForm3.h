// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/WindowSettings.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vortak
{

/// The settings dialog "Дополнительные настройки": created hidden at start, not modal, shown and
/// hidden by the main window's button; its controls keep their states while the program runs.
class TForm3 final : public QWidget, public SettingsDialogDisplay
{
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    static constexpr int ClientWidth = 230;
    static constexpr int ClientHeight = 166;

    /// The main window's button: takes its caption, shows the dialog when hidden, hides it when shown.
    void toggleFrom(const QString& caption);
    /// The window the dialog first opens over (the main window).
    void setAnchor(const QWidget* window);

    // SettingsDialogDisplay
    bool loadSettingsChecked() const override;
    void setLoadSettingsChecked(bool checked) override;
    bool loadBossListChecked() const override;
    void checkLoadBossList() override;
    QString bossListPath() const override;
    void setBossListPath(const QString& path) override;
    bool autoStartChecked() const override;
    void setAutoStartChecked(bool checked) override;
    bool autoLoginChosen() const override;
    void setAutoLoginChosen(bool automatic) override;

    QCheckBox& CheckBox1() const { return *m_checkBox1; }
    QCheckBox& CheckBox2() const { return *m_checkBox2; }
    QLineEdit& Edit1() const { return *m_edit1; }
    QPushButton& Button1() const { return *m_button1; }
    QPushButton& Button2() const { return *m_button2; }
    QCheckBox& CheckBox3() const { return *m_checkBox3; }
    QRadioButton& RadioButton1() const { return *m_radioButton1; }
    QRadioButton& RadioButton2() const { return *m_radioButton2; }

Q_SIGNALS:
    /// "Сохранить настройки": the main window runs saveConfig.
    void saveRequested();

private:
    /// "...": the boss queue file; true when one was chosen.
    bool Button1Click();
    void CheckBox2Click(bool checked);

    QGroupBox* m_group = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QCheckBox* m_checkBox2 = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QCheckBox* m_checkBox3 = nullptr;
    QRadioButton* m_radioButton1 = nullptr;
    QRadioButton* m_radioButton2 = nullptr;
    QPointer<const QWidget> m_anchor;
    bool m_placed = false;
};

} // namespace vortak
