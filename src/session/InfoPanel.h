// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/InfoLabels.h"
#include "game/DisplayBinding.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vortak
{

/// Where "Основная информация" is shown: its value texts, row by row.
class InfoPanelDisplay
{
public:
    virtual ~InfoPanelDisplay() = default;
    virtual void showInfoValue(const QString& caption, const QString& text) = 0;
};

/// "Основная информация" without its widgets: the player's resources as the last refresh gave them,
/// the rows that the actions count on ("Собрано сиг", "Нашел нычек") and the profit countdown. The
/// texts are the store: the actions count on from what the panel holds.
class InfoPanel final : public InfoLabels
{
public:
    InfoPanel();

    /// Every row's caption, in panel order: the rows filled from getInfo, then "Собрано сиг",
    /// "До прибыли" and "Нашел нычек".
    static QStringList captions();

    /// Shows every row at once, then each change, while the binding lives.
    [[nodiscard]] DisplayBinding<InfoPanelDisplay> bindDisplay(InfoPanelDisplay& display);

    QString value(const QString& caption) const override;
    void setValue(const QString& caption, const QString& text) override;
    /// refresh's values, one per row filled from getInfo, in panel order.
    void showValues(const QStringList& values);
    /// The clock's second: the profit countdown loses one unless it stands at 0:00:00.
    void countdownTick();

private:
    struct Row
    {
        QString caption;
        QString text;
    };
    QList<Row> m_rows;
    InfoPanelDisplay* m_display = nullptr;
};

} // namespace vortak
