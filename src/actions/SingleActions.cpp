// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/SingleActions.h"

#include "actions/InfoLabels.h"
#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "game/GameContext.h"
#include "game/RunLogged.h"

#include <optional>

namespace vortak
{

namespace
{
// Ready profit is reported as a full cycle: eight hours in seconds.
const QString ProfitReady = QStringLiteral("28800");

/// The profit's cigarettes as the history counts them: a reply without an amount counts 0, one
/// that is not a number of cigarettes nothing at all.
std::optional<qint64> profitAmount(const QString& money)
{
    for (const QChar c : money) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 amount = money.toLongLong(&ok);
    return ok ? amount : 0;
}
} // namespace

// Both references are kept for the object's lifetime. The actions share no state of their own:
// results go into the labels and the session's daily flags, which the automatic run consults
// before its next try.
SingleActions::SingleActions(GameContext& context, InfoLabels& labels)
    : m_context(context)
    , m_labels(labels)
{ }

// Looks the flags up through the context at each use, so no action holds a reference to them
// across a call.
DailyFlags& SingleActions::flags() const
{
    return m_context.session().flags;
}

void SingleActions::collectCigarettes()
{
    runLogged(m_context, QStringLiteral("Ошибка сбора папирос"), [this] {
        const QString office = m_context.call(QStringLiteral("office"));
        const QString ideas = Pars(office, QStringLiteral("ideascount"));
        if (ideas == u"-1") {
            flags().cigarettes = false;
            m_context.Log(QStringLiteral("Достигнут лимит сбора папирос!"));
            return;
        }
        // With an empty yard the first reply is the one whose result decides.
        QString latest = office;
        if (ideas != u"0")
            latest = m_context.call(QStringLiteral("office"), {QStringLiteral("getidea=") + ideas});
        if (Pars(latest, QStringLiteral("result")) != u"1") {
            m_context.Log(QStringLiteral("Нет папирос во дворе"));
            return;
        }
        // Each idea in the yard is five cigarettes; the count sent is the one the yard showed.
        const qint64 collected = qint64(wholeNumber(ideas)) * 5;
        m_context.Log(QStringLiteral("Собрано ") + QString::number(collected) + QStringLiteral(" папирос"));
        if (collected >= 0)
            m_context.noteOutcome(HistoryKind::Cigarettes, {}, collected);
        const qint64 total = wholeNumber(m_labels.value(InfoCaption::CollectedCigarettes)) + collected;
        m_labels.setValue(InfoCaption::CollectedCigarettes, QString::number(total));
        m_labels.setValue(InfoCaption::Cigarettes, Pars(latest, QStringLiteral("money")));
    });
}

void SingleActions::collectProfit()
{
    runLogged(m_context, QStringLiteral("Ошибка сбора прибыли"), [this] {
        const QString info = m_context.call(QStringLiteral("getAllBuildingsRewardsInfo"));
        const QString timeToProfit = Pars(info, QStringLiteral("timetoprofit"));
        // SecToTime throws on an empty or foreign value: the action ends before collecting.
        m_labels.setValue(InfoCaption::ProfitCountdown, SecToTime(timeToProfit));
        QString latest = info;
        if (timeToProfit == ProfitReady)
            latest = m_context.call(QStringLiteral("getAllBuildingsRewards"));
        if (Pars(latest, QStringLiteral("code")) != u"0")
            return;
        m_context.Log(QStringLiteral("Прибыль собрана: "));
        const QString money = Pars(latest, QStringLiteral("money"));
        m_context.Log(money + QStringLiteral(" папирос"));
        if (const std::optional<qint64> amount = profitAmount(money))
            m_context.noteOutcome(HistoryKind::Profit, {}, *amount);
        m_context.Log(Pars(latest, QStringLiteral("rating")) + QStringLiteral(" авторитета"));
        m_context.Log(Pars(latest, QStringLiteral("love")) + QStringLiteral(" уважения"));
    });
}

void SingleActions::stealToiletPaper()
{
    runLogged(m_context, QStringLiteral("Ошибка сбора туалетки"), [this] {
        const QString code = Pars(m_context.call(QStringLiteral("collectToiletPaper")), QStringLiteral("code"));
        m_context.Log(
            code == u"0" ? QStringLiteral("Туалетка успешно собрана") : QStringLiteral("Нельзя собрать туалетку"));
        if (code == u"0")
            m_context.noteOutcome(HistoryKind::ToiletPaper);
        // Taken or refused, the game allows no second try today.
        flags().toiletPaper = false;
    });
}

void SingleActions::shave()
{
    runLogged(m_context, QStringLiteral("Ошибка при попытке побриться"), [this] {
        const QString code = Pars(m_context.call(QStringLiteral("shaveBeard")), QStringLiteral("code"));
        // A refusal keeps the flag: the beard may grow again before the next automatic try.
        if (code != u"0")
            return;
        m_context.Log(QStringLiteral("Вы успешно побрились"));
        m_context.noteOutcome(HistoryKind::Shave);
        flags().shave = false;
    });
}

// The play request must come first, and its reply is ignored: only the result of the finish
// request decides what the caller logs.
bool SingleActions::playAndFinish()
{
    m_context.call(QStringLiteral("cardGamePlay"));
    return Pars(m_context.call(QStringLiteral("cardGameFinish")), QStringLiteral("result")) == u"0";
}

void SingleActions::playCardsFree()
{
    runLogged(m_context, QStringLiteral("Ошибка бесплатной игры в карты"), [this] {
        const QString init = m_context.call(QStringLiteral("cardGameInit"));
        if (Pars(init, QStringLiteral("canPlay")) != u"1")
            m_context.Log(QStringLiteral("Вы уже играли бесплатно сегодня"));
        else if (playAndFinish()) {
            m_context.Log(QStringLiteral("Вы бесплатно сыграли в карты"));
            m_context.noteOutcome(HistoryKind::FreeCards);
        }
        flags().freeCards = false;
    });
}

void SingleActions::playCardsPaid()
{
    runLogged(m_context, QStringLiteral("Ошибка платной игры в карты"), [this] {
        const QString buy = m_context.call(QStringLiteral("cardGameBuy"));
        if (Pars(buy, QStringLiteral("result")) != u"0") {
            m_context.Log(QStringLiteral("Мало рублей для игры в карты"));
            return;
        }
        m_labels.setValue(InfoCaption::Roubles, Pars(buy, QStringLiteral("diamondsLeft")));
        if (playAndFinish()) {
            m_context.Log(QStringLiteral("Вы платно сыграли в карты"));
            m_context.noteOutcome(HistoryKind::PaidCards);
        }
    });
}

} // namespace vortak
