// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/settings/ConfigFile.h"

#include <QString>
#include <functional>

namespace vortak
{

/// What the settings load and save read and switch in the main window's features. Each toggle is
/// the feature's own click operation: applied to a feature that is on, it switches it off.
class WindowFeatures
{
public:
    virtual ~WindowFeatures() = default;

    /// Positions 1..6: "Собрать сиги", "Собрать прибыль", "Украсть туалетку", "Побриться",
    /// "Карты бесплатно", "Выполнить срочняки".
    virtual bool actionMarked(int position) const = 0;
    virtual void setActionMarked(int position, bool marked) = 0;
    virtual bool autoExecutionOn() const = 0;
    virtual void toggleAutoExecution() = 0;

    /// The prison list position, -1 when none is selected; a position outside the list selects none.
    virtual int prisonIndex() const = 0;
    virtual void setPrisonIndex(int index) = 0;
    virtual bool nightMissions() const = 0;
    virtual void setNightMissions(bool checked) = 0;
    virtual bool eatPresents() const = 0;
    virtual void setEatPresents(bool checked) = 0;
    virtual bool missionWalkOn() const = 0;
    virtual void toggleMissionWalk() = 0;

    /// 1..4, 0 when no automatic hit is chosen.
    virtual int automaticHit() const = 0;
    /// Shows that hit as the chosen one; numbers outside 1..4 change nothing.
    virtual void setAutomaticHit(int number) = 0;
    virtual bool bossAttackOn() const = 0;
    virtual void toggleBossAttack() = 0;
    /// Replaces the boss queue with the lines of a queue file; false with the reason when the file
    /// cannot be read (the queue then stays as it was).
    virtual bool replaceBossQueue(const QString& path, QString* errorText) = 0;
};

/// The settings dialog's controls as the load and save see them.
class SettingsDialogDisplay
{
public:
    virtual ~SettingsDialogDisplay() = default;

    virtual bool loadSettingsChecked() const = 0;
    virtual void setLoadSettingsChecked(bool checked) = 0;
    virtual bool loadBossListChecked() const = 0;
    /// As the user's check of "Загружать список боссов": with an empty path it asks for a file and
    /// stays unchecked when the user cancels.
    virtual void checkLoadBossList() = 0;
    virtual QString bossListPath() const = 0;
    virtual void setBossListPath(const QString& path) = 0;
    virtual bool autoStartChecked() const = 0;
    virtual void setAutoStartChecked(bool checked) = 0;
    virtual bool autoLoginChosen() const = 0;
    virtual void setAutoLoginChosen(bool automatic) = 0;
};

/// The per-user autostart entry, as the save sets or removes it.
class AutostartSwitch
{
public:
    virtual ~AutostartSwitch() = default;
    /// False, with the reason, when the entry cannot be written or removed.
    virtual bool enable(WriteError* error) = 0;
    virtual bool disable(WriteError* error) = 0;
    /// Where the entry is, for the player.
    virtual QString location() const = 0;
};

/// Which write of a save failed, and why.
struct SaveFailure
{
    enum class Write { None, File, AutostartOn, AutostartOff };
    Write write = Write::None;
    WriteError error;
};

/// loadConfig and saveConfig: the window settings of one account between the features, the
/// settings dialog and config.ini.
class WindowSettings final
{
public:
    WindowSettings(
        ConfigFile file, WindowFeatures& features, SettingsDialogDisplay& dialog, AutostartSwitch& autostart);

    /// Applies the account's stored settings in their nine steps. A value that cannot be applied
    /// ends the load at its step; returns that step's error text, empty when everything applied.
    QString loadConfig(const QString& account, bool autoLoginFlag);
    /// Writes the ten keys (the account's seven in one write, then the program's three in one) and
    /// sets or removes the autostart entry; false at the first step that fails (what was written
    /// before it stays written), with that write and its reason in failure.
    bool saveConfig(const QString& account, SaveFailure* failure = nullptr);
    /// What failed, then why, on two lines.
    QString saveFailureText(const SaveFailure& failure) const;
    /// The clock's daily reset: with "Загружать список боссов" checked, the boss queue is reloaded
    /// from the dialog's file and the boss attack switched on when it is off; log takes the line.
    void reloadBossListDaily(const std::function<void(const QString&)>& log);

private:
    ConfigFile m_file;
    WindowFeatures& m_features;
    SettingsDialogDisplay& m_dialog;
    AutostartSwitch& m_autostart;
};

} // namespace vortak
