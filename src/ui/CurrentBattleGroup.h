// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bosses/BattleCountdown.h"
#include "bosses/BattleScreen.h"

#include <QGroupBox>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vortak
{

class BossBattle;
class Gauge;
class HitsGroup;
class WeaponsGroup;

/// "Текущий бой с боссом": the battle on show with its gauges, countdown and damage list, the
/// switch "Атаковать" with its interval, and the groups of hits and of weapons and buffs. It shows
/// what the boss battle keeps and forwards its clicks and interval edits there.
class CurrentBattleGroup final : public QGroupBox
{
    Q_OBJECT

public:
    /// bosses must outlive the group.
    explicit CurrentBattleGroup(BossBattle& bosses, QWidget* parent = nullptr);

    /// Where the untitled group of the friend actions and the two window buttons lives.
    static QRect friendActionsPlace() { return {295, 160, 204, 136}; }

    /// bossBattle: applies the fields of view in order.
    void showBattle(const BattleScreen& view);
    /// BossClear: no battle on show; gauge maxima, colours and the damage list stay.
    void BossClear();
    /// The battle time after a second of the countdown, with the colour the gauge takes now.
    void showCountdown(const QString& text, int progress, GaugeColour colour);
    /// The caption of "Атаковать".
    void showBossAttack(bool on);
    void showInterval(const QString& text, bool editable);

    /// The profile address prefix, read when a damage line is double-clicked.
    void setProfileUrlSource(std::function<QString()> source);

    QLabel& bossNameLabel() const { return *m_bossName; }
    QLabel& difficultyLabel() const { return *m_difficulty; }
    Gauge& healthGauge() const { return *m_healthGauge; }
    QLabel& healthText() const { return *m_healthText; }
    Gauge& timeGauge() const { return *m_timeGauge; }
    QLabel& battleTimeText() const { return *m_timeText; }
    QLineEdit& intervalBox() const { return *m_interval; }
    QPushButton& attackButton() const { return *m_attack; }
    QPushButton& refreshButton() const { return *m_refresh; }
    QListWidget& damageList() const { return *m_damageList; }
    HitsGroup& hits() const { return *m_hits; }
    WeaponsGroup& weapons() const { return *m_weapons; }

    static QColor shadeColour(GaugeShade shade);

private:
    void ListBox2DblClick(QListWidgetItem* item);
    void placeDifficulty();
    void placeHealthText();

    std::function<QString()> m_profileUrl;
    QLabel* m_bossName = nullptr;
    QLabel* m_difficulty = nullptr;
    Gauge* m_healthGauge = nullptr;
    QLabel* m_healthText = nullptr;
    Gauge* m_timeGauge = nullptr;
    QLabel* m_timeText = nullptr;
    QLineEdit* m_interval = nullptr;
    QPushButton* m_attack = nullptr;
    QPushButton* m_refresh = nullptr;
    QListWidget* m_damageList = nullptr;
    HitsGroup* m_hits = nullptr;
    WeaponsGroup* m_weapons = nullptr;
};

} // namespace vortak
