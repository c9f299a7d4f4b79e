// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/Accounts.h"
#include "session/LoginFlow.h"
#include "ui/widgets/MessageBox.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vortak
{

class Game;

/// The login window: the accounts of config.ini, the update check at start, and the login that
/// probes the six game servers; it says when the login is done (loggedIn) or the window was closed
/// before one (closedBeforeLogin), and the program's start connects the main window to that.
class TForm1 final : public QWidget, private LoginDisplay
{
    Q_OBJECT

public:
    /// game takes the session values and sends the probe; updateHost is the update site (empty: no
    /// check). game must outlive the window.
    TForm1(Game& game, Accounts accounts, QString updateHost, QWidget* parent = nullptr);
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

Q_SIGNALS:
    /// The login window shows itself for a manual login.
    void shownForLogin();
    /// The session values are fixed and the login window is hidden for good.
    /// automatic: the start logged in by itself, without the player seeing this window.
    void loggedIn(bool automatic);
    /// The window was closed (or the update taken) before any login: the program ends.
    void closedBeforeLogin();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// False when the user took the update and the program ends.
    bool checkForUpdate();
    void fillAccounts();
    /// announce: say at once when the key could not be read from the keyring.
    void fillEntries(const QString& account, bool announce = true);
    void selectAccount(const QString& account);
    void afterLogin();
    void probeProgress(int serverNumber);
    // LoginDisplay
    void setProbing(bool busy) override;
    void showProbeProgress(int serverNumber) override;

    Game& m_game;
    Accounts m_accounts;
    QString m_updateHost;
    BoxNotices m_notices;
    LoginFlow m_flow;
    bool m_probeShown = false;
    bool m_modified = false;
    /// The shown account's key is in a keyring that did not answer, and no key was typed since.
    bool m_keyUnreadable = false;
    bool m_keyringReported = false;
    bool m_loggedIn = false;
    bool m_automatic = false;
    bool m_centred = false;
    QPointer<QWidget> m_focusBeforeProbe;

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
