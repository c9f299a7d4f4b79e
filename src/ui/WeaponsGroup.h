// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vortak
{

class BossBattle;

/// "Оружия и усиления": using and buying weapons, activating and buying buffs. The group asks the
/// player's confirmation; the boss battle does the rest.
class WeaponsGroup final : public QGroupBox
{
    Q_OBJECT

public:
    /// bosses must outlive the group.
    explicit WeaponsGroup(BossBattle& bosses, QWidget* parent = nullptr);

    QComboBox& weaponSelector() const { return *m_weapons; }
    QComboBox& buffSelector() const { return *m_buffs; }
    QLineEdit& amountBox() const { return *m_amount; }
    QPushButton& useWeaponButton() const { return *m_useWeapon; }
    QPushButton& buyWeaponButton() const { return *m_buyWeapon; }
    QPushButton& activateBuffButton() const { return *m_activateBuff; }
    QPushButton& buyBuffButton() const { return *m_buyBuff; }

    /// bossRefresh's entries for the two selectors; the first of each is selected.
    void setSelectorEntries(const QStringList& weapons, const QStringList& buffs);

private:
    void useWeapon();
    void buyWeapon();
    void activateBuff();
    void buyBuff();
    void stepAmount(int delta);

    BossBattle& m_bosses;
    QComboBox* m_weapons = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_buffs = nullptr;
    QPushButton* m_useWeapon = nullptr;
    QPushButton* m_buyWeapon = nullptr;
    QPushButton* m_activateBuff = nullptr;
    QPushButton* m_buyBuff = nullptr;
};

} // namespace vortak
