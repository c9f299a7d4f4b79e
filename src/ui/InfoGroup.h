// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/InfoPanel.h"

#include <QGroupBox>
#include <QList>

class QLabel;

namespace vortak
{

/// "Основная информация": the player's resources as the last refresh showed them, the rows that
/// the actions fill, and the profit countdown.
class InfoGroup final : public QGroupBox, public InfoPanelDisplay
{
    Q_OBJECT

public:
    explicit InfoGroup(QWidget* parent = nullptr);

    /// The value label of the row with that caption ("Авторитет", "Собрано сиг", "До прибыли" ...).
    QLabel& value(const QString& caption) const;
    QLabel& profitCountdown() const;
    // InfoPanelDisplay
    void showInfoValue(const QString& caption, const QString& text) override;

private:
    struct Row
    {
        QString caption;
        QLabel* value = nullptr;
    };

    QList<Row> m_rows;
};

} // namespace vortak
