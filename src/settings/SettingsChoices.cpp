// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsChoices.h"

namespace vortak
{

SettingsChoices::SettingsChoices(std::function<void(const QString&)> log)
    : m_log(std::move(log))
{ }

void SettingsChoices::checkLoadBossList()
{
    if (m_loadBossList)
        return;
    if (m_bossListPath.isEmpty()) {
        // The dialog would ask for the file here; nobody can choose one.
        m_log(QStringLiteral("Список боссов: файл не выбран, список боссов не загружается"));
        return;
    }
    m_loadBossList = true;
}

} // namespace vortak
