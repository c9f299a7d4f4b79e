// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vortak
{

class ConfigFile;
class TForm2;

/// The login window: the accounts of config.ini, the update check at start, and the login that
/// probes the six game servers before it hands over to the main window.
class TForm1 final : public QWidget
{
    Q_OBJECT

public:
    /// updateHost is the update site (empty: no check).
    TForm1(TForm2& mainWindow, QString updateHost, QWidget* parent = nullptr);
    ~TForm1() override;

    /// The window's creation steps: version, update check, accounts, then the login window or the
    /// automatic login. False when the program ends here (an accepted update).
    bool FormCreate();

    void ComboBox1Select(int index);
    void Button1Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();

    bool isModified() const { return m_modified; }
    bool isLoggedIn() const { return m_loggedIn; }

    QComboBox& ComboBox1() { return *m_comboBox1; }
    QLineEdit& Edit1() { return *m_edit1; }
    QLineEdit& Edit2() { return *m_edit2; }
    QToolButton& showKeyButton() { return *m_showKey; }
    QPushButton& Button1() { return *m_button1; }
    QPushButton& Button3() { return *m_button3; }
    QPushButton& Button4() { return *m_button4; }
    QPushButton& Button5() { return *m_button5; }
    QLabel& versionLabel() { return *m_versionLabel; }
    QGroupBox& loginGroup() { return *m_group; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// False when the user took the update and the program ends.
    bool checkForUpdate();
    void fillAccounts();
    void fillEntries(const QString& account);
    void selectAccount(const QString& account);
    void afterLogin();
    ConfigFile config() const;

    TForm2& m_main;
    QString m_updateHost;
    bool m_modified = false;
    bool m_loggedIn = false;
    bool m_centred = false;

    QGroupBox* m_group = nullptr;
    QComboBox* m_comboBox1 = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QLineEdit* m_edit2 = nullptr;
    QToolButton* m_showKey = nullptr;
    QPushButton* m_button3 = nullptr;
    QPushButton* m_button4 = nullptr;
    QPushButton* m_button5 = nullptr;
    QPushButton* m_button1 = nullptr;
    QLabel* m_versionLabel = nullptr;
};

} // namespace vortak
