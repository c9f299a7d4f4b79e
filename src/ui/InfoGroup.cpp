// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/InfoGroup.h"

#include "api/ReplyParsing.h"
#include "session/GameContext.h"
#include "session/PlayerInfo.h"
#include "ui/BossBattleGroup.h"
#include "ui/BossInventoryGroup.h"

#include <QLabel>

namespace vortak
{

namespace
{
constexpr int RowTop = 16;
constexpr int RowHeight = 14;
const QString ProfitCaption = QStringLiteral("До прибыли");
} // namespace

InfoGroup::InfoGroup(GameContext& context, QWidget* parent)
    : QGroupBox(QStringLiteral("Основная информация"), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("GroupBox1"));
    QStringList captions;
    for (const PlayerInfo::Row& row : PlayerInfo::rows())
        captions << QString::fromUtf16(row.caption);
    captions << QStringLiteral("Собрано сиг") << ProfitCaption << QStringLiteral("Нашел нычек");

    int y = RowTop;
    for (const QString& caption : captions) {
        auto* name = new QLabel(caption + u':', this);
        name->setGeometry(6, y, 92, RowHeight);
        auto* value = new QLabel(caption == ProfitCaption ? QStringLiteral("0:00:00") : QStringLiteral("0"), this);
        value->setGeometry(98, y, 68, RowHeight);
        m_rows.append({caption, value});
        y += RowHeight;
    }
}

void InfoGroup::setBossParts(BossInventoryGroup* inventory, BossBattleGroup* battle)
{
    m_inventory = inventory;
    m_battle = battle;
}

QLabel& InfoGroup::value(const QString& caption) const
{
    for (const Row& row : m_rows) {
        if (row.caption == caption)
            return *row.value;
    }
    Q_ASSERT_X(false, "InfoGroup::value", "no such row");
    return *m_rows.first().value;
}

QLabel& InfoGroup::profitCountdown() const
{
    return value(ProfitCaption);
}

void InfoGroup::refresh(const QString& getInfo)
{
    const PlayerInfo info = PlayerInfo::fromReply(getInfo);
    if (info.windowCaption)
        window()->setWindowTitle(*info.windowCaption);
    if (info.values) {
        for (qsizetype i = 0; i < info.values->size(); ++i)
            m_rows[i].value->setText(info.values->at(i));
    }
    if (info.maxAttacks)
        m_context.session().maxAttacks = *info.maxAttacks;
    if (info.level)
        m_context.session().level = *info.level;
    if (info.complete)
        m_context.Log(QStringLiteral("Информация обновлена"));
}

void InfoGroup::refreshInformation()
{
    try {
        const QString getInfo = m_context.call(QStringLiteral("getInfo"));
        refresh(getInfo);
        if (m_inventory)
            m_inventory->bossRefresh(getInfo);
        if (m_battle)
            m_battle->getBoss();
        const QString rewards = m_context.call(QStringLiteral("getAllBuildingsRewardsInfo"));
        profitCountdown().setText(PlayerInfo::profitCountdown(Pars(rewards, QStringLiteral("timetoprofit"))));
    } catch (const std::exception&) {
        m_context.Log(QStringLiteral("Ошибка обновления информации"));
    }
}

void InfoGroup::countdownTick()
{
    if (const auto next = PlayerInfo::profitCountdownTick(profitCountdown().text()))
        profitCountdown().setText(*next);
}

} // namespace vortak
