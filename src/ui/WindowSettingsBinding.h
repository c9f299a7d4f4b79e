// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/WindowSettings.h"

#include <QObject>
#include <QStringList>

namespace vortak
{

class GameSession;
class TForm2;
class TForm3;

/// Binds the window settings' load and save to the main window's features, the settings dialog and
/// the autostart entry, and tells the user the outcome in a box.
class WindowSettingsBinding final : public QObject, private WindowFeatures, private AutostartSwitch
{
    Q_OBJECT

public:
    /// autostartArguments follow the executable in the autostart entry (the running program's
    /// --config, so that a login starts the same file).
    WindowSettingsBinding(
        GameSession& game, TForm2& main, TForm3& dialog, QStringList autostartArguments, QObject* parent = nullptr);

    /// saveConfig, then "Настройки сохранены" or "Ошибка сохранения настроек" with what failed and
    /// why, which the log keeps too.
    void saveConfig();
    /// loadConfig; a step that cannot be applied ends it with a box that says what failed.
    void loadConfig();
    /// Session start step 6: loadConfig when the account's saveLoadSettings is "1".
    void sessionSettingsStep();
    /// The clock's daily reset: the boss list reload.
    void dailyReset();

private:
    WindowSettings settings();

    // WindowFeatures
    bool actionMarked(int position) const override;
    void setActionMarked(int position, bool marked) override;
    bool autoExecutionOn() const override;
    void toggleAutoExecution() override;
    int prisonIndex() const override;
    void setPrisonIndex(int index) override;
    bool nightMissions() const override;
    void setNightMissions(bool checked) override;
    bool eatPresents() const override;
    void setEatPresents(bool checked) override;
    bool missionWalkOn() const override;
    void toggleMissionWalk() override;
    int automaticHit() const override;
    void setAutomaticHit(int number) override;
    bool bossAttackOn() const override;
    void toggleBossAttack() override;
    bool replaceBossQueue(const QString& path, QString* errorText) override;
    // AutostartSwitch
    bool enable(WriteError* error) override;
    bool disable(WriteError* error) override;
    QString location() const override;

    GameSession& m_game;
    TForm2& m_main;
    TForm3& m_dialog;
    QStringList m_autostartArguments;
};

} // namespace vortak
