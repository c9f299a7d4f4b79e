// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QList>

class QLabel;

namespace vortak
{

/// "Основная информация": the player's resources as the last refresh showed them, the rows that
/// the actions fill, and the profit countdown.
class InfoGroup final : public QGroupBox
{
    Q_OBJECT

public:
    explicit InfoGroup(QWidget* parent = nullptr);

    /// refresh's values, one per row filled from getInfo, in panel order.
    void showValues(const QStringList& values);

    /// The value label of the row with that caption ("Авторитет", "Собрано сиг", "До прибыли" ...).
    QLabel& value(const QString& caption) const;
    QLabel& profitCountdown() const;
    /// Clock step 2: the profit countdown loses one second unless it stands at 0:00:00.
    void countdownTick();

private:
    struct Row
    {
        QString caption;
        QLabel* value = nullptr;
    };

    QList<Row> m_rows;
};

} // namespace vortak
