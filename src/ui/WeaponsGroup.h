// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BossActions.h"

#include <QGroupBox>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vortak
{

/// "Оружия и усиления": using and buying weapons, activating and buying buffs.
class WeaponsGroup final : public QGroupBox
{
    Q_OBJECT

public:
    WeaponsGroup(GameContext& context, std::function<int()> currentBossId, QWidget* parent = nullptr);

    QComboBox& weaponSelector() const { return *m_weapons; }
    QComboBox& buffSelector() const { return *m_buffs; }
    QLineEdit& amountBox() const { return *m_amount; }
    QPushButton& useWeaponButton() const { return *m_useWeapon; }
    QPushButton& buyWeaponButton() const { return *m_buyWeapon; }
    QPushButton& activateBuffButton() const { return *m_activateBuff; }
    QPushButton& buyBuffButton() const { return *m_buyBuff; }

    /// bossRefresh's entries for the two selectors; the first of each is selected.
    void setSelectorEntries(const QStringList& weapons, const QStringList& buffs);

Q_SIGNALS:
    /// A weapon was used or a weapon or buff bought: "Обновить информацию" is due.
    void refreshRequested();

private:
    void useWeapon();
    void buyWeapon();
    void activateBuff();
    void buyBuff();
    void stepAmount(int delta);
    /// The selected buff, -1 when the text does not match an entry.
    int selectedBuff() const;

    GameContext& m_context;
    BossActions m_actions;
    std::function<int()> m_currentBossId;
    QComboBox* m_weapons = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_buffs = nullptr;
    QPushButton* m_useWeapon = nullptr;
    QPushButton* m_buyWeapon = nullptr;
    QPushButton* m_activateBuff = nullptr;
    QPushButton* m_buyBuff = nullptr;
};

} // namespace vortak
