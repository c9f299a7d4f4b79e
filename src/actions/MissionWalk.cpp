// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/MissionWalk.h"

#include "actions/InfoLabels.h"
#include "actions/MissionTable.h"
#include "actions/MissionsDisplay.h"
#include "actions/Prisons.h"
#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "game/GameContext.h"
#include "game/RunLogged.h"

#include <stdexcept>

namespace vortak
{

namespace
{
// Walks the missions of the chosen prison, one pass at once when switched on and another at each
// tick. A pass asks for the city's mission table, then requests a step for each unfinished mission
// of the day or night half. When a step is refused for lack of energy, eatPresents may use up
// presents and refresh the information panel. The choices and the switch are kept here and
// mirrored to a view if one is bound. Calls can nest while a reply is awaited, so a pass copies
// what must not change under it.
constexpr int DayMissionsFirst = 1;
constexpr int NightMissionsFirst = 8;
constexpr int MissionsPerHalf = 7;
// The game refuses a step with this num when the energy is too low for it.
const QString NoEnergy = QStringLiteral("2002");
const QString StepPassed = QStringLiteral("0");
} // namespace

MissionWalk::MissionWalk(GameContext& context, InfoLabels& labels, std::unique_ptr<Ticker> ticker)
    : m_context(context)
    , m_labels(labels)
    , m_ticker(ticker ? std::move(ticker) : Ticker::create("Timer1"))
{
    m_ticker->onTick([this] { Timer1Timer(); });
}

DisplayBinding<MissionsDisplay> MissionWalk::bindDisplay(MissionsDisplay& view)
{
    // The view is attached before showChoices(), which does nothing without one.
    DisplayBinding binding(m_view, view);
    showChoices();
    view.setChoicesEnabled(!m_on);
    view.showWalkOn(m_on);
    return binding;
}

void MissionWalk::showChoices()
{
    if (m_view)
        m_view->showChoices(m_prison, m_night, m_presents);
}

void MissionWalk::setPrison(int index)
{
    // An index outside the list is stored as -1, no selection; a tick then throws before it calls
    // the server.
    m_prison = index >= 0 && index < prisons().size() ? index : -1;
    showChoices();
}

void MissionWalk::setNightMissions(bool night)
{
    m_night = night;
    showChoices();
}

void MissionWalk::setEatPresents(bool eat)
{
    m_presents = eat;
    showChoices();
}

void MissionWalk::switchWalk()
{
    // A toggle that fails says nothing; the walk keeps the state it reached.
    runQuietly([this] {
        if (m_on)
            switchOff();
        else
            switchOn();
    });
}

void MissionWalk::switchOn()
{
    // Set before the first pass, so that a toggle arriving while that pass waits for a reply
    // switches off instead of starting again.
    m_on = true;
    m_context.Log(QStringLiteral("Прохождение движух включено"));
    if (m_view) {
        m_view->setChoicesEnabled(false);
        m_view->showWalkOn(true);
    }
    // Started before the direct call, so that a switch-off during the first pass also stops the
    // ticker.
    m_ticker->start(TickIntervalMs);
    Timer1Timer();
}

void MissionWalk::switchOff()
{
    m_on = false;
    if (m_view)
        m_view->showWalkOn(false);
    m_ticker->stop();
    m_context.Log(QStringLiteral("Прохождение движух выключено"));
    if (m_view)
        m_view->setChoicesEnabled(true);
}

void MissionWalk::Timer1Timer()
{
    runLogged(m_context, QStringLiteral("Ошибка прохождения движух"), [this] {
        // Read once, so the range check and the lookup use the same index.
        const int index = m_prison;
        if (index < 0 || index >= prisons().size())
            throw std::out_of_range("no prison selected");
        // A copy: a nested call may change the selection while this tick waits for a reply.
        const Prison prison = prisons().at(index);
        const QString city = QStringLiteral("city=") + QString::number(prison.city);
        const MissionTable missions = missionTable(m_context.call(QStringLiteral("getCityInfo"), {city}));
        // The half is fixed for the whole pass. For the night it is action_id 8 to 14, held in
        // table entries 7 to 13.
        const int first = m_night ? NightMissionsFirst : DayMissionsFirst;
        for (int n = first; n < first + MissionsPerHalf; ++n) {
            const MissionSteps& steps = missions.at(static_cast<size_t>(n - 1));
            const int total = wholeNumber(steps.total);
            // With 5 steps in total, 3 completed leads to a request and 5 completed to a skip. A
            // mission gets at most one request per pass.
            if (total <= wholeNumber(steps.completed))
                continue;
            const QString reply = m_context.call(QStringLiteral("doCityAction"),
                {city, QStringLiteral("action_type=3"), QStringLiteral("action_id=") + QString::number(n)});
            if (Pars(reply, QStringLiteral("num")) == StepPassed)
                m_context.noteOutcome(HistoryKind::MissionStep, prison.name);
            // The refused step is not repeated in this pass; the loop goes on to the next mission,
            // and a later tick tries again. Once the presents flag is false, no more are asked
            // for.
            if (m_presents && Pars(reply, QStringLiteral("num")) == NoEnergy && m_context.session().flags.presents)
                eatPresents(prison, reply);
        }
    });
}

void MissionWalk::eatPresents(const Prison& prison, const QString& actionReply)
{
    // A reference into the session, so clearing the flag here also stops the caller's later
    // attempts.
    DailyFlags& flags = m_context.session().flags;
    // Starts as the refused step's reply, so that a find or an energy value in it still reaches
    // the panel when there are no presents to eat.
    QString latest = actionReply;
    if (m_context.call(QStringLiteral("getTakeData")).contains(QStringLiteral("<!-- no data in "))) {
        m_context.Log(QStringLiteral("У вас нет подогревов"));
        flags.presents = false;
    } else {
        latest = m_context.call(QStringLiteral("useAllPresents"));
        // Code 2 is taken as the limit being reached: the flag is cleared and nothing is noted as
        // eaten.
        if (Pars(latest, QStringLiteral("code")) == u"2") {
            m_context.Log(QStringLiteral("Исчерпан лимит подогревов"));
            flags.presents = false;
        } else {
            m_context.Log(QStringLiteral("Вы съели подогревы"));
            m_context.noteOutcome(HistoryKind::PresentsEaten);
        }
    }
    if (!Pars(latest, QStringLiteral("new_collection_element")).isEmpty()) {
        m_context.Log(QStringLiteral("Найдена нычка на зоне ") + prison.name + u'!');
        m_context.noteOutcome(HistoryKind::StashFound, prison.name);
        // The panel's text is the only counter, so the new total is built from what it shows: "4"
        // becomes "5".
        const int found = wholeNumber(m_labels.value(InfoCaption::StashesFound));
        // Widened before adding, so that the largest int does not overflow.
        m_labels.setValue(InfoCaption::StashesFound, QString::number(qint64(found) + 1));
    }
    // A reply without an energy value leaves the shown one in place.
    const QString energy = Pars(latest, QStringLiteral("energy"));
    if (!energy.isEmpty())
        m_labels.setValue(InfoCaption::Energy, energy);
}

} // namespace vortak
