// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HistoryLines.h"

#include "actions/UrgentTasks.h"

#include <QRegularExpression>

#include <array>

namespace vortak
{

namespace
{
// Recognises game outcomes in the Russian text of log lines and turns them into history events.
// forText tries whole fixed texts first, then the patterns with a number or a name, then the
// friend runs and the urgent tasks, and gives nullopt when none fits. It expects text without the
// time stamp, which unstamped removes. The match is on exact wording, so a changed log text
// silently stops being recorded until it is changed here too.
struct Fixed
{
    const char16_t* text;
    HistoryKind kind;
};

// Lines whose whole text is the outcome.
const std::array<Fixed, 5> FixedLines = {{
    {u"Туалетка успешно собрана", HistoryKind::ToiletPaper},
    {u"Вы успешно побрились", HistoryKind::Shave},
    {u"Вы бесплатно сыграли в карты", HistoryKind::FreeCards},
    {u"Вы платно сыграли в карты", HistoryKind::PaidCards},
    {u"Вы съели подогревы", HistoryKind::PresentsEaten},
}};

// The ids that UrgentTasks::taskName names.
constexpr std::array<int, 7> UrgentTaskIds = {1, 2, 5, 6, 7, 10, 12};

// The defaults describe a single happening: amount 1, no total and no detail.
HistoryLine outcome(HistoryKind kind, qint64 amount = 1, qint64 total = 0, const QString& detail = {})
{
    return {kind, amount, total, detail};
}

// Empty digits, or a number too large for 64 bits, give 0 instead of an error.
qint64 number(const QString& digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

// "Качнул бицуху (12 из 40)" gives amount 12, total 40 and detail "Бицуха".
std::optional<HistoryLine> friendRun(const QString& text)
{
    // The last line of each mass action: "<counted> (<n> из <of>)".
    static const QRegularExpression counted(
        QStringLiteral("^(Подогревы отправлены|Качнул бицуху|Харкнул) \\((\\d+) из (\\d+)\\)$"));
    const QRegularExpressionMatch match = counted.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString what = match.captured(1);
    // These words are the details by which HistoryTable finds its three friend columns, so they
    // must stay equal there. The last branch needs no test, since the pattern admits just three
    // texts.
    const QString kind = what == u"Подогревы отправлены" ? QStringLiteral("Подогревы")
        : what == u"Качнул бицуху"                       ? QStringLiteral("Бицуха")
                                                         : QStringLiteral("Харчки");
    return outcome(HistoryKind::FriendRun, number(match.captured(2)), number(match.captured(3)), kind);
}

std::optional<HistoryLine> urgentTask(const QString& text)
{
    // "<task> - <count>/<amount>", done once the count reaches a goal there is.
    static const QRegularExpression progress(QStringLiteral("^(.+) - (\\d+)/(\\d+)$"));
    // The first group is greedy, so a task name that itself holds " - " is split at the last one
    // that still leaves a count.
    const QRegularExpressionMatch match = progress.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString task = match.captured(1);
    const qint64 amount = number(match.captured(3));
    // "3/5" is still under way and "0/0" has no goal, so both give nothing; "5/5" and "6/5" count
    // as done.
    if (amount <= 0 || number(match.captured(2)) < amount)
        return std::nullopt;
    // Other lines can have the same "name - n/m" shape, so the name must equal that of a known
    // task. A new task id needs an entry in UrgentTaskIds to be recorded.
    for (const int id : UrgentTaskIds) {
        if (UrgentTasks::taskName(id) == task)
            return outcome(HistoryKind::UrgentTask, 1, 0, task);
    }
    return std::nullopt;
}
} // namespace

std::optional<HistoryLine> HistoryLines::forText(const QString& text)
{
    for (const Fixed& fixed : FixedLines) {
        if (text == QStringView(fixed.text))
            return outcome(fixed.kind);
    }
    static const QRegularExpression cigarettes(QStringLiteral("^Собрано (\\d+) папирос$"));
    // "Собрано 25 папирос" gives 25. The profit pattern below can't take this line, because it
    // allows only digits before the word.
    if (const QRegularExpressionMatch match = cigarettes.match(text); match.hasMatch())
        return outcome(HistoryKind::Cigarettes, number(match.captured(1)));
    // The profit's amount is the line after "Прибыль собрана: ", the only line that is a number of
    // cigarettes alone (empty when the reply had none).
    static const QRegularExpression profit(QStringLiteral("^(\\d*) папирос$"));
    if (const QRegularExpressionMatch match = profit.match(text); match.hasMatch())
        return outcome(HistoryKind::Profit, number(match.captured(1)));
    static const QString stash = QStringLiteral("Найдена нычка на зоне ");
    // The size test demands at least one character between the opening words and the "!", so the
    // detail is never empty; mid then leaves out both.
    if (text.startsWith(stash) && text.endsWith(u'!') && text.size() > stash.size() + 1)
        return outcome(HistoryKind::StashFound, 1, 0, text.mid(stash.size(), text.size() - stash.size() - 1));
    static const QString key = QStringLiteral("Вы купили ключ для босса ");
    if (text.startsWith(key) && text.size() > key.size())
        return outcome(HistoryKind::KeyBought, 1, 0, text.mid(key.size()));
    if (auto run = friendRun(text))
        return run;
    return urgentTask(text);
}

std::optional<QString> HistoryLines::unstamped(const QString& line)
{
    // "[9:05:07] Вы успешно побрились" gives "Вы успешно побрились". A stamp with nothing after
    // its space gives an empty text, not nullopt.
    static const QRegularExpression stamped(QStringLiteral("^\\[\\d{1,2}:\\d\\d:\\d\\d\\] (.*)$"));
    const QRegularExpressionMatch match = stamped.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace vortak
