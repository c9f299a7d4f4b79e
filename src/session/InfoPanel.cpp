// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/InfoPanel.h"

#include "session/PlayerInfo.h"

namespace vortak
{

QStringList InfoPanel::captions()
{
    QStringList captions;
    for (const PlayerInfo::Row& row : PlayerInfo::rows())
        captions << QString::fromUtf16(row.caption);
    captions << InfoCaption::CollectedCigarettes << InfoCaption::ProfitCountdown << InfoCaption::StashesFound;
    return captions;
}

InfoPanel::InfoPanel()
{
    for (const QString& caption : captions())
        m_rows.append(
            {caption, caption == InfoCaption::ProfitCountdown ? QStringLiteral("0:00:00") : QStringLiteral("0")});
}

DisplayBinding<InfoPanelDisplay> InfoPanel::bindDisplay(InfoPanelDisplay& display)
{
    DisplayBinding binding(m_display, display);
    for (const Row& row : m_rows)
        display.showInfoValue(row.caption, row.text);
    return binding;
}

QString InfoPanel::value(const QString& caption) const
{
    for (const Row& row : m_rows) {
        if (row.caption == caption)
            return row.text;
    }
    Q_ASSERT_X(false, "InfoPanel::value", "no such row");
    return {};
}

void InfoPanel::setValue(const QString& caption, const QString& text)
{
    for (Row& row : m_rows) {
        if (row.caption != caption)
            continue;
        row.text = text;
        if (m_display)
            m_display->showInfoValue(caption, text);
        return;
    }
    Q_ASSERT_X(false, "InfoPanel::setValue", "no such row");
}

void InfoPanel::showValues(const QStringList& values)
{
    for (qsizetype i = 0; i < values.size() && i < m_rows.size(); ++i)
        setValue(m_rows[i].caption, values[i]);
}

void InfoPanel::countdownTick()
{
    if (const auto next = PlayerInfo::profitCountdownTick(value(InfoCaption::ProfitCountdown)))
        setValue(InfoCaption::ProfitCountdown, *next);
}

} // namespace vortak
