// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vortak
{

/// The rows of the information panel that the routine actions read and write, by their captions.
/// The shown texts are the store: "Собрано сиг" and "Нашел нычек" count on from what they show.
class InfoLabels
{
public:
    virtual ~InfoLabels() = default;

    virtual QString value(const QString& caption) const = 0;
    virtual void setValue(const QString& caption, const QString& text) = 0;
};

namespace InfoCaption
{
inline const QString Cigarettes = QStringLiteral("Папиросы");
inline const QString Roubles = QStringLiteral("Рубли");
inline const QString Energy = QStringLiteral("Энергия");
inline const QString CollectedCigarettes = QStringLiteral("Собрано сиг");
inline const QString ProfitCountdown = QStringLiteral("До прибыли");
inline const QString StashesFound = QStringLiteral("Нашел нычек");
} // namespace InfoCaption

} // namespace vortak
