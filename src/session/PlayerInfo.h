// SPDX-License-Identifier: GPL-3.0-or-later
// refresh's reading of a getInfo reply for the panel "Основная информация".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vortak
{

/// What refresh shows, step by step: a step that failed and every step after it are absent
/// (refresh then ends silently, the panel keeping its older texts for them).
struct PlayerInfo
{
    struct Row
    {
        const char16_t* caption;
        const char16_t* tag;
    };
    /// The rows filled from getInfo, in panel order.
    static const QList<Row>& rows();

    std::optional<QString> windowCaption; ///< "Vortak - " + the decoded name
    std::optional<QStringList> values;    ///< one per row of rows()
    std::optional<int> maxAttacks;        ///< money / 50
    std::optional<int> level;
    bool complete = false; ///< every step ran: "Информация обновлена" is due

    static PlayerInfo fromReply(const QString& getInfo);
    /// 1 plus the number of level thresholds (0, 59, 136, 231, ...) below the rating.
    static int levelForRating(qint64 rating);
    /// The profit countdown for a timetoprofit value; throws ParseError when it is not a number.
    static QString profitCountdown(const QString& timeToProfit);
    /// One second of the profit countdown: nullopt when it stands (0:00:00 or not a time of day).
    static std::optional<QString> profitCountdownTick(const QString& text);
};

} // namespace vortak
