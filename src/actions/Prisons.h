// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace vortak
{

/// One entry of the prison selector of "Движухи": its text and the game's city id.
struct Prison
{
    QString name;
    int city;
};

/// The 23 prisons and persons in the selector's order; the first one is selected at start.
const QList<Prison>& prisons();

} // namespace vortak
