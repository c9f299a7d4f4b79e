// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/WindowSettings.h"

#include <functional>

namespace vortak
{

/// The settings dialog's choices where there is no dialog (the program without windows): the load
/// sets them as it would set the dialog's boxes, and the daily boss-list reload reads them. No file
/// can be chosen: checking "Загружать список боссов" without a path leaves it unchecked, said in
/// one log line.
class SettingsChoices final : public SettingsDialogDisplay
{
public:
    explicit SettingsChoices(std::function<void(const QString&)> log);

    bool loadSettingsChecked() const override { return m_loadSettings; }
    void setLoadSettingsChecked(bool checked) override { m_loadSettings = checked; }
    bool loadBossListChecked() const override { return m_loadBossList; }
    void checkLoadBossList() override;
    QString bossListPath() const override { return m_bossListPath; }
    void setBossListPath(const QString& path) override { m_bossListPath = path; }
    bool autoStartChecked() const override { return m_autoStart; }
    void setAutoStartChecked(bool checked) override { m_autoStart = checked; }
    bool autoLoginChosen() const override { return m_autoLogin; }
    void setAutoLoginChosen(bool automatic) override { m_autoLogin = automatic; }

private:
    std::function<void(const QString&)> m_log;
    bool m_loadSettings = false;
    bool m_loadBossList = false;
    QString m_bossListPath;
    bool m_autoStart = false;
    bool m_autoLogin = false;
};

} // namespace vortak
