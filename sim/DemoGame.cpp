// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoGame.h"

#include "DemoBossArena.h"
#include "DemoPlayer.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>

namespace vortak::sim
{

namespace
{
// Simulates one player's game, turning each named request with its form fields into a small tagged
// or JSON reply. A request takes the lock in DemoGame::reply and passes through State::dispatch,
// which checks the mandatory fields, reads the clock once and brings the state up to that moment
// before a handler runs. Handlers therefore work on current values and never handle elapsed time
// themselves, apart from the profit timer, which they compare with the time passed in. The
// player's resources are shared with the boss arena, so a purchase or reward in one part shows in
// the other. Every chance outcome comes from demoMix over counters or indexes.
constexpr int kFriendCount = 100;
constexpr qint64 kIdeaGrowMs = 20 * 1000;
constexpr qint64 kIdeasInYard = 10;
// Small enough that a player who keeps collecting meets the day's limit within minutes.
constexpr qint64 kIdeasPerDay = 12;
constexpr qint64 kEnergyGrowMs = 6 * 1000;
constexpr qint64 kEnergyMax = 100;
constexpr qint64 kEnergyCap = 250;
constexpr qint64 kPresentGrowMs = 20 * 1000;
constexpr qint64 kPresentsMax = 10;
constexpr qint64 kPresentMealsPerDay = 3;
constexpr qint64 kPresentsPerMeal = 3;
constexpr qint64 kProfitCycleMs = 5 * 60 * 1000;
constexpr qint64 kDuelPrice = 50;
constexpr qint64 kCardPrice = 50;
constexpr int kMissions = 14;
constexpr qint64 kMoscowOffsetSecs = 3 * 3600;
const QString kPlayerName = QStringLiteral("Вован Демо");

QString tag(const char* name, qint64 value)
{
    return demoTag(QLatin1StringView(name), value);
}

QString tag(const char* name, const QString& value)
{
    return demoTag(QLatin1StringView(name), value);
}

// Tells a field that was sent empty from one that was not sent at all, which demoField cannot do
// because it gives an empty text for both.
bool hasField(const FormFields& fields, QLatin1StringView name)
{
    return std::any_of(fields.cbegin(), fields.cend(), [&](const auto& f) { return f.first == name; });
}

// Empty text, trailing letters and numbers beyond 64 bits all give nullopt, so callers have a
// single failure case to test before they check their own range.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool cityExists(qint64 city)
{
    // 9 is Moscow, which the game keeps closed.
    return city >= 1 && city <= 23 && city != 9;
}

// Gives 4 to 9 steps for missions 1 to 7 and 5 to 8 for the rest. City 1, mission 1 needs 4 + 8 %
// 6 = 6 steps; mission 8 there needs 5 + 13 % 4 = 6. The result must stay a pure function of its
// arguments, since cityInfo and cityAction each compute it afresh and have to agree.
qint64 missionSteps(qint64 city, int mission)
{
    // Long enough that the energy runs out, and presents are eaten, before a prison is done.
    return mission <= 7 ? 4 + (city * 7 + mission) % 6 : 5 + (city * 5 + mission) % 4;
}

qint64 missionEnergy(int mission)
{
    // Cycles through 8 to 12: mission 4 costs 12 and mission 5 drops back to 8.
    return 8 + mission % 5;
}

// One daily task: id selects the counter that userTasks reads, amount is the count at which the
// task is done.
struct Job
{
    int id;
    qint64 amount;
};
} // namespace

// Holds the whole game behind DemoGame's pointer. It does no locking of its own: DemoGame must
// hold the mutex around each use after construction.
class DemoGame::State
{
public:
    explicit State(Clock clockFunction);

    QString dispatch(const QString& method, const FormFields& fields);

    mutable std::mutex mutex;
    Clock clock;
    // Must stay declared before arena, as must friendIds: members are built in declaration order,
    // and the arena's constructor receives both.
    DemoPlayer player;
    QStringList friendIds;
    QStringList friendRatings;
    DemoBossArena arena;

private:
    void advance(qint64 nowMs);
    void newDay();

    QString office(const FormFields& fields);
    QString buildingsInfo(qint64 nowMs) const;
    QString buildingsCollect(qint64 nowMs);
    QString cardGame(const QString& method);
    QString userTasks() const;
    QString duel(const FormFields& fields);
    QString cityInfo(const FormFields& fields);
    QString cityAction(const FormFields& fields);
    QString takeData() const;
    QString eatPresents();
    QString friendRatingsReply() const;
    QString vote(const FormFields& fields);
    QString sendPresents(const FormFields& fields);
    QString info() const;
    std::array<Job, 4> todaysJobs() const;

    qint64 m_day = 0;
    qint64 m_ideas = 4;
    // The moment up to which growth has been credited, not the time of the last request. The
    // energy and present clocks below work the same way.
    qint64 m_ideaClockMs = 0;
    qint64 m_ideasToday = 0;
    qint64 m_energyClockMs = 0;
    qint64 m_presentsHeld = 6;
    qint64 m_presentClockMs = 0;
    qint64 m_presentMealsToday = 0;
    qint64 m_stashesFound = 0;
    qint64 m_refusedSteps = 0;
    qint64 m_profitReadyMs = 0;
    bool m_toiletPaperTaken = false;
    bool m_freeCardsUsed = false;
    bool m_paidCardsBought = false;
    // Set by cardGamePlay and cleared by cardGameFinish. The day change leaves it alone, so a game
    // opened before midnight can be finished after it.
    int m_openCardGame = 0; // 0 none, 1 free, 2 paid
    qint64 m_duels = 0;
    // Mission numbers index the array directly, so slot 0 stays unused. A city missing from the
    // map has no progress today.
    std::map<qint64, std::array<qint64, kMissions + 1>> m_missions; // city -> steps done per mission
    QSet<QString> m_votedStrength;
    QSet<QString> m_votedSoup;
    QSet<QString> m_presented;
    // Progress of today's urgent tasks.
    qint64 m_presentsSentToday = 0;
    qint64 m_votesToday = 0;
    qint64 m_collectionsToday = 0;
    qint64 m_profitsToday = 0;
    qint64 m_duelsToday = 0;
};

namespace
{
QStringList makeFriendIds()
{
    QStringList ids;
    for (int i = 1; i <= kFriendCount; ++i)
        ids << QString::number(5000000 + i * 7331 + static_cast<qint64>(demoMix(i) % 1000));
    return ids;
}
} // namespace

// Reads the clock straight away, so the function passed in must be callable. All growth clocks
// start at that reading, which means nothing has grown before the first request.
DemoGame::State::State(Clock clockFunction)
    : clock(std::move(clockFunction))
    , friendIds(makeFriendIds())
    , arena(player, friendIds)
{
    for (int i = 1; i <= kFriendCount; ++i)
        friendRatings << QString::number(40 + demoMix(i, 1) % 4000);
    const qint64 now = clock();
    // Numbers days since 1970 by Moscow midnight: 21:00 UTC on day 0 is 75600 s, plus 10800 makes
    // 86400, which is already day 1. advance must use the same formula, or the first request could
    // trigger a false day change.
    m_day = (now / 1000 + kMoscowOffsetSecs) / 86400;
    m_ideaClockMs = now;
    m_energyClockMs = now;
    m_presentClockMs = now;
    // A first profit soon after start, then every cycle.
    m_profitReadyMs = now + 90 * 1000;
}

// Resets daily counters and per-day sets. Stocks such as ideas, energy and held presents carry
// over, and so do the lifetime counters m_duels, m_stashesFound and m_refusedSteps, which drive
// the item and stash patterns.
void DemoGame::State::newDay()
{
    m_ideasToday = 0;
    m_presentMealsToday = 0;
    m_toiletPaperTaken = false;
    m_freeCardsUsed = false;
    m_missions.clear();
    m_votedStrength.clear();
    m_votedSoup.clear();
    m_presented.clear();
    m_presentsSentToday = 0;
    m_votesToday = 0;
    m_collectionsToday = 0;
    m_profitsToday = 0;
    m_duelsToday = 0;
    ++player.beard;
    arena.newDay();
}

void DemoGame::State::advance(qint64 nowMs)
{
    const qint64 day = (nowMs / 1000 + kMoscowOffsetSecs) / 86400;
    // A clock that steps back to an earlier day changes nothing, so daily limits are not reset
    // twice. A jump over several days runs newDay once.
    if (day > m_day) {
        m_day = day;
        newDay();
    }
    const auto grow = [nowMs](qint64& value, qint64& clockMs, qint64 stepMs, qint64 max) {
        // A full stock keeps its clock at the present, so time spent full earns nothing and the
        // next unit takes a whole step after something is used. Returning here also leaves energy
        // above 100, gained from presents, unclipped.
        if (value >= max) {
            clockMs = nowMs;
            return;
        }
        const qint64 steps = (nowMs - clockMs) / stepMs;
        if (steps <= 0)
            return;
        value = std::min(max, value + steps);
        // Moves the clock by whole steps only, keeping the remainder. With 13 s elapsed, energy
        // gains 2 and the clock moves 12 s; setting it to nowMs would lose the last second, and
        // frequent requests could stop growth altogether.
        clockMs += steps * stepMs;
    };
    grow(m_ideas, m_ideaClockMs, kIdeaGrowMs, kIdeasInYard);
    grow(player.energy, m_energyClockMs, kEnergyGrowMs, kEnergyMax);
    grow(m_presentsHeld, m_presentClockMs, kPresentGrowMs, kPresentsMax);
    arena.advance(nowMs);
}

// Picks the handler by method name; an unknown name gives an empty text, though time has advanced
// by then. Field checks come before the clock is read, so a request refused here leaves the game
// untouched.
QString DemoGame::State::dispatch(const QString& method, const FormFields& fields)
{
    // The game only answers requests that carry the account and the signature fields.
    for (const char* name : {"user", "key", "sig", "method"}) {
        if (!hasField(fields, QLatin1StringView(name)))
            return tag("code", -1);
    }
    if (demoField(fields, QLatin1StringView("method")) != method)
        return tag("code", -1);

    const qint64 now = clock();
    advance(now);
    const QString user = demoField(fields, QLatin1StringView("user"));

    if (method == u"office")
        return office(fields);
    if (method == u"getInfo")
        return info();
    if (method == u"getAllBuildingsRewardsInfo")
        return buildingsInfo(now);
    if (method == u"getAllBuildingsRewards")
        return buildingsCollect(now);
    if (method == u"collectToiletPaper") {
        if (m_toiletPaperTaken)
            return tag("code", 1);
        m_toiletPaperTaken = true;
        player.toiletPaper += 10;
        return tag("code", 0) + tag("toilet_paper", player.toiletPaper);
    }
    if (method == u"shaveBeard") {
        // The beard is tested before the soap, so a shaven player without soap gets code 1, not 3.
        if (player.beard <= 0)
            return tag("code", 1);
        if (player.soap <= 0)
            return tag("code", 3);
        --player.soap;
        player.beard = 0;
        return tag("code", 0) + tag("soap", player.soap);
    }
    if (method.startsWith(u"cardGame"))
        return cardGame(method);
    if (method == u"getUsersTasks")
        return userTasks();
    if (method == u"challengeToDuel")
        return duel(fields);
    if (method == u"getCityInfo")
        return cityInfo(fields);
    if (method == u"doCityAction")
        return cityAction(fields);
    if (method == u"getTakeData")
        return takeData();
    if (method == u"useAllPresents")
        return eatPresents();
    if (method == u"getFriendRatings")
        return friendRatingsReply();
    if (method == u"voteForFriend")
        return vote(fields);
    if (method == u"sendPresent")
        return sendPresents(fields);
    if (method == u"getBoss")
        return arena.getBoss(now);
    if (method == u"startBattle")
        return arena.startBattle(fields, now);
    if (method == u"hitBoss")
        return arena.hitBoss(fields, user, now);
    if (method == u"buySpell")
        return arena.buySpell(fields);
    if (method == u"useBuff")
        return arena.useBuff(fields, now);
    if (method == u"buyFlask")
        return arena.buyFlask(fields);
    if (method == u"buyKey")
        return arena.buyKey(fields);
    return {};
}

// Without getidea this is a query; with it, a collection. The daily limit is tested before either,
// so once it is reached even a query answers -1.
QString DemoGame::State::office(const FormFields& fields)
{
    if (m_ideasToday >= kIdeasPerDay)
        return tag("ideascount", -1);
    if (!hasField(fields, QLatin1StringView("getidea")))
        return tag("ideascount", m_ideas) + tag("money", player.money);
    const auto wanted = wholeNumber(demoField(fields, QLatin1StringView("getidea")));
    // Unreadable, non-positive and too large amounts are refused whole, never cut down to the
    // stock. This keeps m_ideas from going negative.
    if (!wanted || *wanted < 1 || *wanted > m_ideas)
        return tag("ideascount", m_ideas) + tag("result", 0) + tag("money", player.money);
    m_ideas -= *wanted;
    m_ideasToday += *wanted;
    // Counts collections, not ideas: taking 4 at once moves the daily task by 1 and pays 20 money.
    ++m_collectionsToday;
    player.money += 5 * *wanted;
    // The collection reply names what was collected.
    return tag("ideascount", *wanted) + tag("result", 1) + tag("money", player.money);
}

QString DemoGame::State::buildingsInfo(qint64 nowMs) const
{
    // The game reports a ready profit as a full cycle of eight hours.
    if (nowMs >= m_profitReadyMs)
        return tag("timetoprofit", 28800);
    // Rounds up to whole seconds, so 1 ms left reads as 1 and the reply never shows 0 while the
    // profit is still locked.
    return tag("timetoprofit", (m_profitReadyMs - nowMs + 999) / 1000);
}

QString DemoGame::State::buildingsCollect(qint64 nowMs)
{
    if (nowMs < m_profitReadyMs)
        return tag("code", 1);
    // The next cycle starts at collection, not when the profit became ready, so uncollected cycles
    // do not pile up.
    m_profitReadyMs = nowMs + kProfitCycleMs;
    ++m_profitsToday;
    const qint64 money = 250, rating = 5, love = 2;
    player.money += money;
    player.rating += rating;
    player.mastersLove += love;
    // Reports the gains of this collection, whereas most other replies carry the player's new
    // totals.
    return tag("code", 0) + tag("money", money) + tag("rating", rating) + tag("love", love);
}

// A round goes from cardGamePlay to cardGameFinish, with cardGameBuy before it for a paid one.
// canPlay speaks of the free round alone; a bought round can be played even when it says 0.
QString DemoGame::State::cardGame(const QString& method)
{
    if (method == u"cardGameInit")
        return tag("canPlay", m_freeCardsUsed ? 0 : 1);
    if (method == u"cardGameBuy") {
        if (player.diamond < kCardPrice)
            return tag("result", 1);
        player.diamond -= kCardPrice;
        m_paidCardsBought = true;
        return tag("result", 0) + tag("diamondsLeft", player.diamond);
    }
    if (method == u"cardGamePlay") {
        if (m_openCardGame != 0)
            return tag("result", 1);
        // A bought round is used before the free one, so paying early does not cost the player the
        // day's free game.
        if (m_paidCardsBought) {
            m_paidCardsBought = false;
            m_openCardGame = 2;
        } else if (!m_freeCardsUsed) {
            m_freeCardsUsed = true;
            m_openCardGame = 1;
        } else {
            return tag("result", 1);
        }
        return tag("result", 0) + tag("cards", QStringLiteral("7,10,14"));
    }
    if (method == u"cardGameFinish") {
        if (m_openCardGame == 0)
            return tag("result", 1);
        // The prize depends on how the round was opened, so it must be worked out before the next
        // line clears that state.
        const qint64 prize = m_openCardGame == 2 ? 300 : 100;
        m_openCardGame = 0;
        player.money += prize;
        return tag("result", 0) + tag("prize", prize) + tag("money", player.money);
    }
    return {};
}

std::array<Job, 4> DemoGame::State::todaysJobs() const
{
    // Two sets of four tasks, taking turns day by day.
    if (m_day % 2 == 0)
        return {{{1, 10}, {2, 10}, {5, 3}, {12, 1}}};
    return {{{1, 15}, {6, 2}, {5, 2}, {7, 1}}};
}

QString DemoGame::State::userTasks() const
{
    // m_day already counts Moscow days, so the date needs no further time zone shift.
    const QDate date = QDate(1970, 1, 1).addDays(m_day);
    QString reply = tag("date", date.toString(QStringLiteral("dd.MM.yyyy")));
    int done = 0;
    for (const Job& job : todaysJobs()) {
        qint64 progress = 0;
        switch (job.id) {
        case 1:
            progress = m_presentsSentToday;
            break;
        case 2:
            progress = m_votesToday;
            break;
        case 5:
            progress = m_collectionsToday;
            break;
        case 6:
            progress = m_duelsToday;
            break;
        // Ids 7 and 12 land here; both follow the number of profits collected today. A new id in
        // todaysJobs would too, unless it gets its own case.
        default:
            progress = m_profitsToday;
            break;
        }
        // Clips the count for display, so 13 presents sent against a target of 10 show as 10 of
        // 10.
        progress = std::min(progress, job.amount);
        if (progress >= job.amount)
            ++done;
        reply += u"<job>" + tag("id", job.id) + tag("count", progress) + tag("amount", job.amount) + u"</job>";
    }
    // The closing entry with id 0 sums up the day: how many tasks are done. Its amount of 4 must
    // match the size of the todaysJobs array.
    return reply + u"<job>" + tag("id", 0) + tag("count", done) + tag("amount", 4) + u"</job>";
}

QString DemoGame::State::duel(const FormFields& fields)
{
    if (demoField(fields, QLatin1StringView("enemy")).isEmpty())
        return tag("code", 1) + tag("win", 0);
    if (player.money < kDuelPrice)
        return tag("code", 3) + tag("win", 0);
    player.money -= kDuelPrice;
    ++m_duels;
    ++m_duelsToday;
    // m_duels is not reset at midnight, so each duel mixes a fresh number and the run of wins and
    // losses does not restart daily.
    const quint64 roll = demoMix(static_cast<quint64>(m_duels), 77);
    const bool won = roll % 100 < 60;
    QString reply = tag("code", 0) + tag("win", won ? 1 : 0);
    if (won) {
        // Uses the digits above the last two, which already decided the win. A roll ending in 1234
        // wins, as 34 is below 60, and 12 % 5 = 2 makes the gain 4; gains span 2 to 6.
        const qint64 gain = 2 + static_cast<qint64>(roll / 100 % 5);
        player.rating += gain;
        reply += tag("rating", gain);
        if (m_duels % 5 == 0)
            reply += tag("collectionItem", 10 + m_duels % 7);
    } else {
        // A lost duel costs a little rating now and then.
        reply += tag("rating", roll % 3 == 0 ? -static_cast<qint64>(1 + roll / 7 % 3) : 0);
    }
    // Falls on every eleventh duel, won or lost, unlike the fifth-duel item above, which needs a
    // win. Duel 55, if won, brings both: collection item 16 and item 103.
    if (m_duels % 11 == 0)
        reply += tag("itemId", 100 + m_duels % 13);
    return reply + tag("money", player.money);
}

QString DemoGame::State::cityInfo(const FormFields& fields)
{
    const auto city = wholeNumber(demoField(fields, QLatin1StringView("city")));
    if (!city || !cityExists(*city))
        return tag("code", 1) + tag("error", QStringLiteral("city closed"));
    // Looking up a city not yet visited today inserts an entry of zeros, which is why this method
    // cannot be const.
    const auto& done = m_missions[*city];
    QString reply = tag("city", *city) + tag("energy", player.energy);
    for (int n = 1; n <= kMissions; ++n)
        reply += u"<mission>" + tag("action_id", n) + tag("completeTick", done[static_cast<size_t>(n)])
            + tag("allTick", missionSteps(*city, n)) + tag("energyCost", missionEnergy(n)) + u"</mission>";
    return reply;
}

// Performs one step of one mission. The checks run in a fixed order: bad input gives 3, a finished
// mission 1, too little energy 2002. A finished mission thus answers 1 even when energy is low.
QString DemoGame::State::cityAction(const FormFields& fields)
{
    const auto city = wholeNumber(demoField(fields, QLatin1StringView("city")));
    const auto type = wholeNumber(demoField(fields, QLatin1StringView("action_type")));
    const auto mission = wholeNumber(demoField(fields, QLatin1StringView("action_id")));
    // An empty optional compares unequal to 3, so a missing or unreadable action_type is refused
    // here too. The range check on mission also guards the array index below.
    if (!city || !cityExists(*city) || type != 3 || !mission || *mission < 1 || *mission > kMissions)
        return tag("num", 3);
    const int n = static_cast<int>(*mission);
    // A reference into the map, so the increment further down is the stored progress itself.
    qint64& done = m_missions[*city][static_cast<size_t>(n)];
    const qint64 steps = missionSteps(*city, n);
    if (done >= steps)
        return tag("num", 1);
    // 2002: not enough energy for this step.
    if (player.energy < missionEnergy(n)) {
        // Now and then a refused step turns up a stash.
        QString refused = tag("num", 2002) + tag("energy", player.energy);
        if (++m_refusedSteps % 3 == 0) {
            ++m_stashesFound;
            // Stash ids run from 200 to 216 by a counter shared with finished missions and meals:
            // the first stash is 201, the seventeenth 200.
            refused += tag("new_collection_element", 200 + m_stashesFound % 17);
        }
        return refused;
    }
    player.energy -= missionEnergy(n);
    ++done;
    QString reply = tag("num", 0) + tag("energy", player.energy) + tag("completeTick", done);
    if (done == steps) {
        ++m_stashesFound;
        reply += tag("new_collection_element", 200 + m_stashesFound % 17);
    }
    return reply;
}

// Presents are not stored one by one. Each is derived from its index, so repeated calls list the
// same ones and a meal shortens the list from its end. With 6 held, the present ids are 1, 2, 3,
// 4, 5, 1.
QString DemoGame::State::takeData() const
{
    if (m_presentsHeld <= 0)
        return QStringLiteral("<takeData><!-- no data in takeData --></takeData>");
    QString reply = QStringLiteral("<takeData>");
    for (qint64 i = 0; i < m_presentsHeld; ++i)
        reply += u"<present>" + tag("present_id", 1 + i % 5)
            + tag("from", friendIds.at(static_cast<qsizetype>(demoMix(i, 3) % kFriendCount))) + u"</present>";
    return reply + u"</takeData>";
}

QString DemoGame::State::eatPresents()
{
    if (m_presentMealsToday >= kPresentMealsPerDay)
        return tag("code", 2);
    if (m_presentsHeld <= 0)
        return tag("code", 1);
    // A meal is at most a few presents, so that some are usually left when the day's meals run out.
    const qint64 eaten = std::min(m_presentsHeld, kPresentsPerMeal);
    ++m_presentMealsToday;
    // Meals may lift energy past the 100 where regrowth stops, up to 250: 90 plus three presents
    // gives 126. Presents are used up even when the cap swallows their energy.
    player.energy = std::min(kEnergyCap, player.energy + 12 * eaten);
    m_presentsHeld -= eaten;
    QString reply = tag("code", 0) + tag("energy", player.energy);
    // The first and third meals of the day each turn up a stash.
    if (m_presentMealsToday % 2 == 1) {
        ++m_stashesFound;
        reply += tag("new_collection_element", 200 + m_stashesFound % 17);
    }
    return reply;
}

QString DemoGame::State::friendRatingsReply() const
{
    QString reply = QStringLiteral("[");
    for (int i = 0; i < friendIds.size(); ++i) {
        if (i > 0)
            reply += u',';
        // Ids and ratings are plain digits made by the constructor, so they need no JSON escaping.
        reply += u"{\"uid\":\"" + friendIds.at(i) + u"\",\"rating\":\"" + friendRatings.at(i) + u"\"}";
    }
    return reply + u']';
}

QString DemoGame::State::vote(const FormFields& fields)
{
    const QString uid = demoField(fields, QLatin1StringView("friend_uid"));
    const QString kind = demoField(fields, QLatin1StringView("vote"));
    if (!friendIds.contains(uid) || (kind != u"5" && kind != u"2"))
        return tag("code", 1);
    // The two kinds are tracked apart, so one friend can get both votes in a day. Each counts for
    // the daily task, but popularity grows with kind 5 alone.
    QSet<QString>& voted = kind == u"5" ? m_votedStrength : m_votedSoup;
    // Once a day per friend and kind.
    if (voted.contains(uid))
        return tag("code", 2);
    voted.insert(uid);
    ++m_votesToday;
    if (kind == u"5")
        ++player.basePopularity;
    return tag("code", 0);
}

// A bad present_id fails the whole request with one code; after that each recipient gets a
// response of its own, in the order sent.
QString DemoGame::State::sendPresents(const FormFields& fields)
{
    const auto presentId = wholeNumber(demoField(fields, QLatin1StringView("present_id")));
    if (!presentId || *presentId < 1 || *presentId > 5)
        return tag("code", 1);
    QString reply;
    for (const QString& uid : demoField(fields, QLatin1StringView("recipients")).split(u',', Qt::SkipEmptyParts)) {
        int result = 0;
        // Positions start at 0, so the full boxes are at 8, 17, 26 and so on, 11 of the 100
        // friends. An id repeated within one request gets 0 the first time and 5 the next, since
        // m_presented is updated inside the loop.
        const qsizetype position = friendIds.indexOf(uid);
        if (position < 0)
            result = 1;
        else if ((position + 1) % 9 == 0)
            result = 3; // every ninth friend's box is full: no presents today
        else if (m_presented.contains(uid))
            result = 5; // this friend already got a present today
        else {
            m_presented.insert(uid);
            ++m_presentsSentToday;
        }
        reply += u"<response>" + tag("uid", uid) + tag("code", result) + u"</response>";
    }
    return reply;
}

QString DemoGame::State::info() const
{
    // Percent-encoding leaves plain ASCII, so the Latin-1 conversion loses nothing of the Cyrillic
    // name.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(kPlayerName));
    return tag("name", name) + tag("rating", player.rating) + tag("money", player.money)
        + tag("diamond", player.diamond) + tag("sugar", player.sugar) + tag("toilet_paper", player.toiletPaper)
        + tag("soap", player.soap) + tag("energy", player.energy) + tag("basePopularity", player.basePopularity)
        + tag("masters_love", player.mastersLove) + tag("playerTalentPoints", player.talentPoints)
        + tag("beard", player.beard) + tag("milk", player.milk) + arena.inventoryTags();
}

DemoGame::DemoGame(Clock clock)
    : m_state(
        std::make_unique<State>(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })))
{ }

// Defined here because destroying the unique_ptr needs the complete State type, which the header
// merely declares.
DemoGame::~DemoGame() = default;

QString DemoGame::reply(const QString& method, const QList<QPair<QString, QString>>& fields)
{
    // Held for the whole request, including the clock call, so a clock function must not call back
    // into the same DemoGame: the mutex is not recursive.
    const std::lock_guard lock(m_state->mutex);
    return m_state->dispatch(method, fields);
}

QStringList DemoGame::friendIds() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->friendIds;
}

} // namespace vortak::sim
