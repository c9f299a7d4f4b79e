// SPDX-License-Identifier: GPL-3.0-or-later
// The demo player's resources, shared by the demo game's parts under the game's one lock.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

namespace vortak::sim
{

struct DemoPlayer
{
    qint64 rating = 1480;
    qint64 money = 5000;  // cigarettes ("папиросы")
    qint64 diamond = 150; // roubles
    qint64 sugar = 40;
    qint64 toiletPaper = 60;
    qint64 soap = 12;
    qint64 energy = 100;
    qint64 basePopularity = 250;
    qint64 mastersLove = 30;
    qint64 talentPoints = 3;
    qint64 beard = 2; // days unshaven
    qint64 milk = 7;
};

using FormFields = QList<QPair<QString, QString>>;

/// "<name>value</name>"
QString demoTag(QLatin1StringView name, qint64 value);
QString demoTag(QLatin1StringView name, const QString& value);
/// The first field of that name, empty if none.
QString demoField(const FormFields& fields, QLatin1StringView name);
/// A fixed, well-mixed hash: the demo's only source of "chance", so that it stays reproducible.
quint64 demoMix(quint64 a, quint64 b = 0);

} // namespace vortak::sim
