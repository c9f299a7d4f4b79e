// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/WindowSettings.h"

#include <QStringList>

namespace vortak
{

/// The per-user autostart entry of this program, started as it runs now (its arguments).
class AutostartEntry final : public AutostartSwitch
{
public:
    /// arguments follow the executable in the entry (the running program's --config or --demo).
    void setArguments(QStringList arguments) { m_arguments = std::move(arguments); }

    bool enable(WriteError* error) override;
    bool disable(WriteError* error) override;
    QString location() const override;

private:
    QStringList m_arguments;
};

} // namespace vortak
