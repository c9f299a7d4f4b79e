// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "friends/FriendAttackDisplay.h"
#include "game/DisplayBinding.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vortak
{

class FriendAttack;
class Game;
class UpDown;

/// The attack window "Дополнительные функции": the attack on one friend with its statistics, and
/// the friend list with its ratings. Created hidden at start; the main window's button shows and
/// hides it.
class TForm4 final : public QWidget, public FriendAttackDisplay
{
    Q_OBJECT

public:
    /// game must outlive the window.
    explicit TForm4(Game& game, QWidget* parent = nullptr);
    ~TForm4() override;

    /// The main window's "Дополнительные функции": the caption becomes the button's, then the
    /// window is hidden when shown and shown when hidden.
    void Button32Click(const QString& caption);

    FriendAttack& attack() { return *m_attack; }
    QLineEdit& friendIdBox() const { return *m_edit1; }
    QLineEdit& countBox() const { return *m_edit2; }
    UpDown& upDown() const { return *m_upDown1; }
    QCheckBox& allCigarettesBox() const { return *m_checkBox1; }
    QLineEdit& delayBox() const { return *m_edit3; }
    QPushButton& startButton() const { return *m_button1; }
    QPushButton& resetButton() const { return *m_button2; }
    QPushButton& reloadButton() const { return *m_button3; }
    QListWidget& friendsList() const { return *m_listBox1; }
    /// The value label of a statistics row ("Наехал раз", "Выиграл", ...).
    QLabel& statisticsValue(const QString& caption) const;

    // FriendAttackDisplay
    QString friendIdText() const override;
    void setFriendIdText(const QString& text) override;
    void showFriendIdNormal() override;
    QString countText() const override;
    void setCountText(const QString& text) override;
    QString delayText() const override;
    bool allCigarettesChecked() const override;
    void setAllCigarettesChecked(bool checked) override;
    void setCountEnabled(bool enabled) override;
    void setInputsEnabled(bool enabled) override;
    void setStartCaption(const QString& caption) override;
    void showStatistics(const AttackStatistics& statistics) override;
    void appendFriendLine(const QString& line) override;
    void inform(const QString& text) override;
    bool ask(const QString& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createAttackGroup(QWidget* parent);
    void createStatisticsGroup(QWidget* parent);
    void createFriendsGroup(QWidget* parent);
    void ListBox1DblClick(QListWidgetItem* item);

    Game& m_game;
    FriendAttack* m_attack = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QLineEdit* m_edit2 = nullptr;
    UpDown* m_upDown1 = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QLineEdit* m_edit3 = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QPushButton* m_button3 = nullptr;
    QListWidget* m_listBox1 = nullptr;
    QList<QPair<QString, QLabel*>> m_statistics;
    DisplayBinding<FriendAttackDisplay> m_binding;
};

} // namespace vortak
