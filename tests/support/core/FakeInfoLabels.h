// SPDX-License-Identifier: GPL-3.0-or-later
// The information rows of the routine actions as a plain map, for tests without the panel.
#pragma once

#include "actions/InfoLabels.h"

#include <QMap>
#include <QStringList>

namespace vortak
{

class FakeInfoLabels final : public InfoLabels
{
public:
    FakeInfoLabels()
    {
        for (const QString& caption : {InfoCaption::Cigarettes, InfoCaption::Roubles, InfoCaption::Energy,
                 InfoCaption::CollectedCigarettes, InfoCaption::ProfitCountdown, InfoCaption::StashesFound})
            m_start[caption] = QStringLiteral("-");
        m_start[InfoCaption::CollectedCigarettes] = QStringLiteral("0");
        m_start[InfoCaption::StashesFound] = QStringLiteral("0");
        m_values = m_start;
    }

    QString value(const QString& caption) const override { return m_values.value(caption); }
    void setValue(const QString& caption, const QString& text) override { m_values[caption] = text; }

    /// Sets a value before the test, so that it does not count as changed.
    void preset(const QString& caption, const QString& text)
    {
        m_start[caption] = text;
        m_values[caption] = text;
    }
    /// "caption=value" for every row whose text differs from the start, in caption order.
    QStringList changed() const
    {
        QStringList result;
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            if (m_start.value(it.key()) != it.value())
                result << it.key() + u'=' + it.value();
        }
        return result;
    }

private:
    QMap<QString, QString> m_start;
    QMap<QString, QString> m_values;
};

} // namespace vortak
