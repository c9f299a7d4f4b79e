// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HistoryTable.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vortak
{

namespace
{
enum class Figure {
    Count,   ///< how often it happened
    Amount,  ///< what it brought: cigarettes, roubles, keys, rating, weapons used
    Counted, ///< a friend run: friends counted "of" the friends gone through
};

struct Column
{
    const char* key; ///< the column's stable id for a program that reads the table (the control API)
    const char16_t* title;
    HistoryKind kind;
    Figure figure;
    const char16_t* detail = nullptr; ///< the friend run's kind (as FriendRuns notes it)
    /// A second kind whose figures the column adds: the rating of the duels lost and won, as the
    /// attack window and its log line sum it.
    std::optional<HistoryKind> plus = std::nullopt;
};

// In the order of the main window's groups: actions, missions, bosses, friends, duels, tasks.
constexpr std::array<Column, 22> Columns{{
    {"cigarettes", u"Сиги", HistoryKind::Cigarettes, Figure::Amount},
    {"profit", u"Прибыль", HistoryKind::Profit, Figure::Amount},
    {"toiletPaper", u"Туалетка", HistoryKind::ToiletPaper, Figure::Count},
    {"shave", u"Бритьё", HistoryKind::Shave, Figure::Count},
    {"freeCards", u"Карты бесплатно", HistoryKind::FreeCards, Figure::Count},
    {"paidCards", u"Карты платно", HistoryKind::PaidCards, Figure::Count},
    {"missionSteps", u"Шаги движух", HistoryKind::MissionStep, Figure::Count},
    {"presentsEaten", u"Подогревы съедены", HistoryKind::PresentsEaten, Figure::Count},
    {"stashes", u"Нычки", HistoryKind::StashFound, Figure::Count},
    {"bossesStarted", u"Боссы начато", HistoryKind::BossStarted, Figure::Count},
    {"bossesWon", u"Боссы побеждено", HistoryKind::BossWon, Figure::Count},
    {"hits", u"Удары", HistoryKind::Hit, Figure::Count},
    {"weapons", u"Оружие", HistoryKind::WeaponUsed, Figure::Amount},
    {"buffs", u"Бафы", HistoryKind::BuffUsed, Figure::Count},
    {"keys", u"Ключи", HistoryKind::KeyBought, Figure::Amount},
    {"friendsStrength", u"Прокачка друзьям", HistoryKind::FriendRun, Figure::Counted, u"Бицуха"},
    {"friendsPresents", u"Подогревы друзьям", HistoryKind::FriendRun, Figure::Counted, u"Подогревы"},
    {"friendsAchievements", u"Харчки друзьям", HistoryKind::FriendRun, Figure::Counted, u"Харчки"},
    {"duelsWon", u"Дуэли: победы", HistoryKind::DuelWon, Figure::Count},
    {"duelsLost", u"Дуэли: поражения", HistoryKind::DuelLost, Figure::Count},
    {"duelRating", u"Дуэли: рейтинг", HistoryKind::DuelWon, Figure::Amount, nullptr, HistoryKind::DuelLost},
    {"urgentTasks", u"Срочняки", HistoryKind::UrgentTask, Figure::Count},
}};

HistoryFigures figuresOf(const HistoryDay& day, HistoryKind kind)
{
    const auto found = day.kinds.find(kind);
    return found == day.kinds.end() ? HistoryFigures{} : found->second;
}

HistoryFigures figuresOf(const HistoryDay& day, const Column& column)
{
    if (column.plus) {
        HistoryFigures sum = figuresOf(day, column.kind);
        sum += figuresOf(day, *column.plus);
        return sum;
    }
    if (column.detail != nullptr) {
        const auto details = day.details.find(column.kind);
        if (details == day.details.end())
            return {};
        const auto found = details->second.find(QString::fromUtf16(column.detail));
        return found == details->second.end() ? HistoryFigures{} : found->second;
    }
    return figuresOf(day, column.kind);
}

QString cell(const HistoryFigures& figures, Figure figure)
{
    switch (figure) {
    case Figure::Count:
        return QString::number(figures.count);
    case Figure::Amount:
        return QString::number(figures.amount);
    case Figure::Counted:
        // "0" on a day without the run; a damaged file's figures without a run are shown as they are.
        return figures == HistoryFigures{} ? QStringLiteral("0")
                                           : QStringLiteral("%1 из %2").arg(figures.amount).arg(figures.total);
    }
    return {};
}

QByteArray csvField(const QString& text)
{
    // Excel splits at ";" (the Russian locale's list separator) and needs quotes around a field
    // that holds one, a quote or a line end.
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text.toUtf8();
    QString quoted = text;
    quoted.replace(u'"', QLatin1String("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

QByteArray csvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ';';
        line += csvField(fields.at(i));
    }
    return line + "\r\n";
}
} // namespace

HistoryTable HistoryTable::build(const QList<HistoryDay>& days)
{
    HistoryTable table;
    table.columns << QStringLiteral("День");
    table.keys << QStringLiteral("day");
    QList<const Column*> shown;
    for (const Column& column : Columns) {
        const bool happened = std::any_of(
            days.cbegin(), days.cend(), [&](const HistoryDay& day) { return figuresOf(day, column).count > 0; });
        if (happened) {
            shown << &column;
            table.columns << QString::fromUtf16(column.title);
            table.keys << QString::fromLatin1(column.key);
        }
    }
    QList<HistoryFigures> sums(shown.size());
    for (const HistoryDay& day : days) {
        QStringList row{day.day.toString(QStringLiteral("dd.MM.yyyy"))};
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const HistoryFigures figures = figuresOf(day, *shown.at(i));
            sums[i] += figures;
            row << cell(figures, shown.at(i)->figure);
        }
        table.rows << row;
    }
    if (days.isEmpty())
        return table;
    table.totals << QStringLiteral("Всего");
    for (qsizetype i = 0; i < shown.size(); ++i)
        table.totals << cell(sums.at(i), shown.at(i)->figure);
    return table;
}

QString HistoryTable::text() const
{
    QList<qsizetype> widths(columns.size());
    const auto widen = [&widths](const QStringList& line) {
        for (qsizetype i = 0; i < line.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths.at(i), line.at(i).size());
    };
    widen(columns);
    for (const QStringList& row : rows)
        widen(row);
    widen(totals);
    // The day left-aligned, the figures right-aligned under their titles.
    const auto lineOf = [&widths](const QStringList& line) -> QString {
        QString text;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (i > 0)
                text += QLatin1String("  ");
            text += i == 0 ? line.at(i).leftJustified(widths.at(i)) : line.at(i).rightJustified(widths.at(i));
        }
        while (text.endsWith(u' '))
            text.chop(1);
        return text + u'\n';
    };
    QString text = lineOf(columns);
    for (const QStringList& row : rows)
        text += lineOf(row);
    if (!totals.isEmpty()) {
        qsizetype width = 0;
        for (const qsizetype columnWidth : widths)
            width += columnWidth;
        text += QString(width + 2 * (widths.size() - 1), u'-') + u'\n';
        text += lineOf(totals);
    }
    return text;
}

QByteArray HistoryTable::csv() const
{
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += csvLine(columns);
    for (const QStringList& row : rows)
        bytes += csvLine(row);
    if (!totals.isEmpty())
        bytes += csvLine(totals);
    return bytes;
}

QString HistoryTable::csvFileName(const QString& account, QDate day)
{
    QString name = account;
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"<>:\"/\\|?*").contains(c))
            c = u'_';
    }
    return QStringLiteral("vortak-%1-%2.csv").arg(name, day.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace vortak
