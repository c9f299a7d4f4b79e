// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/InfoGroup.h"

#include <QLabel>

namespace vortak
{

namespace
{
constexpr int RowTop = 16;
constexpr int RowHeight = 14;
constexpr int NameLeft = 6;
constexpr int NameWidth = 92;
constexpr int ValueRight = 166;
const QString ProfitCaption = QStringLiteral("До прибыли");
} // namespace

InfoGroup::InfoGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("Основная информация"), parent)
{
    setObjectName(QStringLiteral("GroupBox1"));
    // The values stand at 98, or further right where a larger font needs the room for the names.
    int nameWidth = NameWidth;
    for (const QString& caption : InfoPanel::captions())
        nameWidth = qMax(nameWidth, fontMetrics().horizontalAdvance(caption + u':'));
    int y = RowTop;
    for (const QString& caption : InfoPanel::captions()) {
        auto* name = new QLabel(caption + u':', this);
        name->setGeometry(NameLeft, y, nameWidth, RowHeight);
        auto* value = new QLabel(caption == ProfitCaption ? QStringLiteral("0:00:00") : QStringLiteral("0"), this);
        value->setGeometry(NameLeft + nameWidth, y, ValueRight - NameLeft - nameWidth, RowHeight);
        // The caption names the value for a screen reader.
        name->setBuddy(value);
        m_rows.append({caption, value});
        y += RowHeight;
    }
}

QLabel& InfoGroup::value(const QString& caption) const
{
    for (const Row& row : m_rows) {
        if (row.caption == caption)
            return *row.value;
    }
    Q_ASSERT_X(false, "InfoGroup::value", "no such row");
    // Where assertions are compiled out, an unknown caption yields the first row, so a write would
    // land there.
    return *m_rows.first().value;
}

QLabel& InfoGroup::profitCountdown() const
{
    return value(ProfitCaption);
}

void InfoGroup::showInfoValue(const QString& caption, const QString& text)
{
    value(caption).setText(text);
}

} // namespace vortak
