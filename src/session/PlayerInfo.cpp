// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/PlayerInfo.h"

#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "shell/time/Countdown.h"

namespace vortak
{

// Turns a getInfo reply into display texts and two derived numbers, and handles the text of the
// profit countdown. The order of the rows is a contract: fromReply takes the rating from index 0
// and the money from index 1, so a row added or moved at the top changes both calculations.
const QList<PlayerInfo::Row>& PlayerInfo::rows()
{
    static const QList<Row> Rows = {
        {u"Авторитет", u"rating"},
        {u"Папиросы", u"money"},
        {u"Рубли", u"diamond"},
        {u"Сахар", u"sugar"},
        {u"Туалетка", u"toilet_paper"},
        {u"Мыло", u"soap"},
        {u"Энергия", u"energy"},
        {u"Бицуха", u"basePopularity"},
        {u"Мастерство", u"masters_love"},
        {u"Таланты", u"playerTalentPoints"},
        {u"Не брился", u"beard"},
        {u"Сгущенка", u"milk"},
    };
    return Rows;
}

PlayerInfo PlayerInfo::fromReply(const QString& getInfo)
{
    PlayerInfo info;
    try {
        info.windowCaption = QStringLiteral("Vortak - ") + ANSItoStr(Pars(getInfo, QStringLiteral("name")));
        QStringList values;
        for (const Row& row : rows()) {
            QString value = Pars(getInfo, QString::fromUtf16(row.tag));
            if (QStringView(row.tag) == u"beard")
                value += QStringLiteral(" дней");
            values << value;
        }
        // Assigned before the conversions below, which may throw, so the panel texts survive an
        // unreadable number.
        info.values = values;
        // Whole division: money 1234 gives 24.
        info.maxAttacks = wholeNumber(values[1]) / 50;
        info.level = levelForRating(wholeNumber(values[0]));
        info.complete = true;
    } catch (const ParseError&) { }
    return info;
}

int PlayerInfo::levelForRating(qint64 rating)
{
    // Rating 100 passes 0 and 59 and stops at 136, giving level 3. A rating equal to a threshold
    // does not pass it: 59 gives level 2, and 0 or less gives 1.
    qint64 sum = 0;
    qint64 step = 59;
    int level = 1;
    while (rating > sum) {
        sum += step;
        step += 18;
        ++level;
    }
    return level;
}

QString PlayerInfo::profitCountdown(const QString& timeToProfit)
{
    // Yields the text that profitCountdownTick treats as standing, so no countdown starts from
    // this value.
    if (timeToProfit == u"28800")
        return QStringLiteral("0:00:00");
    return SecToTime(timeToProfit);
}

std::optional<QString> PlayerInfo::profitCountdownTick(const QString& text)
{
    if (text == QLatin1String("0:00:00"))
        return std::nullopt;
    return subtractOneSecond(text);
}

} // namespace vortak
