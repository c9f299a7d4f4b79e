// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoGame.h"

#include "DemoBossArena.h"
#include "DemoPlayer.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace vortak::sim
{

namespace
{
constexpr int kFriendCount = 100;
// The growth constants are whole steps: advance() adds one unit per step that has passed and stops
// at the matching maximum.
constexpr qint64 kIdeaGrowMs = 20 * 1000;
constexpr qint64 kIdeasInYard = 10;
// Small enough that a player who keeps collecting meets the day's limit within minutes.
constexpr qint64 kIdeasPerDay = 12;
constexpr qint64 kEnergyGrowMs = 6 * 1000;
constexpr qint64 kEnergyMax = 100;
// Growth over time stops at kEnergyMax. Eating presents may lift energy above that, up to this
// cap.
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

QString tag(const char* name, qint64 value)
{
    return demoTag(QLatin1StringView(name), value);
}

QString tag(const char* name, const QString& value)
{
    return demoTag(QLatin1StringView(name), value);
}

// Tells a field that is present but empty from one that is absent. office() and DemoGame::reply()
// depend on presence alone, not on the value.
bool hasField(const FormFields& fields, QLatin1StringView name)
{
    return std::any_of(fields.cbegin(), fields.cend(), [&](const auto& f) { return f.first == name; });
}

// Gives nullopt for text that is empty, not a number or out of range for 64 bits, so callers must
// test the result before dereferencing it.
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

// Varies the length by city and mission without a table: 4 to 9 steps up to mission 7, 5 to 8
// after it. City 1, mission 1 gives 4 + (7 + 1) % 6 = 6; city 2, mission 8 gives 5 + (10 + 8) % 4
// = 7. cityInfo() and cityAction() both call this, so the length shown is the length enforced.
qint64 missionSteps(qint64 city, int mission)
{
    // Long enough that the energy runs out, and presents are eaten, before a prison is done.
    return mission <= 7 ? 4 + (city * 7 + mission) % 6 : 5 + (city * 5 + mission) % 4;
}

// Costs run from 8 to 12 and repeat every five missions: mission 5 costs 8, mission 14 costs 8 + 4
// = 12.
qint64 missionEnergy(int mission)
{
    return 8 + mission % 5;
}

// One urgent task: which counter it watches, by id, and how far that counter must get. userTasks()
// maps the id to the counter.
struct Job
{
    int id;
    qint64 amount;
};
} // namespace

/// The friends a player has: their ids in reply order, their ratings and where each id stands.
/// Players with the same number of friends share one list.
struct FriendTable
{
    // ids and ratings run in parallel, and positions gives the zero-based index into both. The
    // table is handed out as const because several accounts may hold the same one.
    QStringList ids;
    QStringList ratings;
    QHash<QString, qsizetype> positions;
};

/// One user id's player: resources, daily limits, missions, bosses and what was done for which
/// friend today. Not thread-safe on its own: DemoGame serialises every call.
class DemoAccount final
{
public:
    DemoAccount(const QString& userId, std::shared_ptr<const FriendTable> friends, qint64 nowMs);
    // Copying is ruled out because m_arena is built on a reference to this object's own m_player;
    // a copied arena would go on working on the source's player.
    DemoAccount(const DemoAccount&) = delete;
    DemoAccount& operator=(const DemoAccount&) = delete;

    QString dispatch(const QString& method, const FormFields& fields, qint64 now);
    const QStringList& friendIds() const { return m_friends->ids; }

private:
    // What was done for a friend today, one bit each, by the friend's position in the list.
    enum FriendMark : quint8 { VotedStrength = 1, VotedSoup = 2, Presented = 4 };

    // Brings growth, the game day and battles up to nowMs. dispatch() runs it before any handler,
    // so handlers can read the fields as current.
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

    // The order of these three members matters: m_arena is constructed from m_player and from
    // m_friends->ids, so both must be declared before it.
    DemoPlayer m_player;
    std::shared_ptr<const FriendTable> m_friends;
    DemoBossArena m_arena;
    QString m_name;
    // One entry per friend, indexed by the position in FriendTable::positions and holding
    // FriendMark bits. Its size is fixed at construction, so the friend table must not change
    // during the account's life.
    std::vector<quint8> m_friendMarks;
    // Days since 1 January 1970, counted in Moscow time.
    qint64 m_day = 0;
    qint64 m_ideas = 4;
    // The moment up to which growth has been credited, not the time of the last request; the
    // energy and present clocks work alike.
    qint64 m_ideaClockMs = 0;
    qint64 m_ideasToday = 0;
    qint64 m_energyClockMs = 0;
    qint64 m_presentsHeld = 6;
    qint64 m_presentClockMs = 0;
    qint64 m_presentMealsToday = 0;
    // Runs on across days and is shared by missions, refused steps and meals, so that successive
    // finds get successive element ids.
    qint64 m_stashesFound = 0;
    qint64 m_refusedSteps = 0;
    qint64 m_profitReadyMs = 0;
    bool m_toiletPaperTaken = false;
    bool m_freeCardsUsed = false;
    // A paid game that is bought but not yet begun. Unlike the free game it is not reset by
    // newDay().
    bool m_paidCardsBought = false;
    int m_openCardGame = 0; // 0 none, 1 free, 2 paid
    // Lifetime count, which decides how a duel ends; m_duelsToday is the one that feeds the urgent
    // task.
    qint64 m_duels = 0;
    // Missions count from 1, so index 0 stays unused. Progress lasts for one game day, as newDay()
    // clears the map.
    std::map<qint64, std::array<qint64, kMissions + 1>> m_missions; // city -> steps done per mission
    // Progress of today's urgent tasks.
    qint64 m_presentsSentToday = 0;
    qint64 m_votesToday = 0;
    qint64 m_collectionsToday = 0;
    qint64 m_profitsToday = 0;
    qint64 m_duelsToday = 0;
};

// Holds what all requests share. Its functions do not lock: the caller must already hold the
// mutex, and since std::mutex is not recursive, locking again inside them would deadlock.
class DemoGame::State
{
public:
    explicit State(Clock clockFunction)
        : clock(std::move(clockFunction))
    { }

    /// The player of that id, made at its first request.
    DemoAccount& account(const QString& userId, qint64 nowMs);
    std::shared_ptr<const FriendTable> friendTable(int count);
    int friendCount(const QString& userId) const;

    mutable std::mutex mutex;
    Clock clock;
    // Held by pointer, so an account keeps its address while others are added. setFriendCount()
    // erases entries, which ends any reference to that account.
    std::map<QString, std::unique_ptr<DemoAccount>> accounts;
    std::map<QString, int> friendCounts; // ids that were given another number of friends than the usual
    // One table per size, made on first demand and kept for as long as the game lives.
    std::map<int, std::shared_ptr<const FriendTable>> friendTables;
};

namespace
{
// Each entry depends on its index alone, so a shorter list is a prefix of a longer one, and the
// ids repeat from run to run as long as demoMix() does. Ratings fall between 40 and 4039.
std::shared_ptr<const FriendTable> makeFriendTable(int count)
{
    auto table = std::make_shared<FriendTable>();
    table->ids.reserve(count);
    table->ratings.reserve(count);
    table->positions.reserve(count);
    for (int i = 1; i <= count; ++i) {
        // 7331 apart and less than 1000 added: no two ids alike.
        table->ids << QString::number(5000000 + qint64(i) * 7331 + static_cast<qint64>(demoMix(i) % 1000));
        table->ratings << QString::number(40 + demoMix(i, 1) % 4000);
        // Positions start at 0 while i starts at 1. The marks vector and the arithmetic in
        // sendPresents() rely on the zero-based form.
        table->positions.insert(table->ids.constLast(), i - 1);
    }
    return table;
}

/// A fixed hash of the user id (FNV-1a over its UTF-16 units), the same in every run.
quint64 idSeed(const QString& userId)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const QChar c : userId)
        hash = (hash ^ c.unicode()) * 0x100000001b3ULL;
    return hash;
}

const std::array<const char16_t*, 8> kPlayerNames = {u"Вован Демо", u"Кореш Демо", u"Барыга Демо", u"Шнырь Демо",
    u"Бугор Демо", u"Фраер Демо", u"Сиплый Демо", u"Чифир Демо"};
// The demo's own account.
constexpr qint64 kFirstDemoId = 100500;

QString playerName(const QString& userId)
{
    // Numeric ids take the names in turn from the demo's own account on, so that neighbours differ.
    bool numeric = false;
    const qint64 number = userId.toLongLong(&numeric);
    const auto count = static_cast<qint64>(kPlayerNames.size());
    // The remainder is taken twice because C++ gives a negative one for ids below the first demo
    // id. Id 100499 gives -1, then 7, the last name; 100500 gives 0 and 100509 gives 1. An id that
    // is not a number goes through the hash instead.
    const qint64 index = numeric ? ((number - kFirstDemoId) % count + count) % count
                                 : static_cast<qint64>(idSeed(userId) % static_cast<quint64>(count));
    return QString::fromUtf16(kPlayerNames[static_cast<size_t>(index)]);
}
} // namespace

// Members are initialised in declaration order, and friends is moved from in the first step, so
// the later initialisers must read m_friends instead.
DemoAccount::DemoAccount(const QString& userId, std::shared_ptr<const FriendTable> friends, qint64 nowMs)
    : m_friends(std::move(friends))
    , m_arena(m_player, m_friends->ids)
    , m_name(playerName(userId))
    , m_friendMarks(static_cast<size_t>(m_friends->ids.size()), 0)
{
    // Shifting by three hours before dividing makes the day turn at 21:00 UTC: 75600 s + 10800 s =
    // 86400 s, which is the start of day 1. advance() must use the same formula.
    m_day = (nowMs / 1000 + kMoscowOffsetSecs) / 86400;
    // The growth clocks start at the first request. Left at 0, they would credit the whole time
    // since the epoch and fill the stocks at once.
    m_ideaClockMs = nowMs;
    m_energyClockMs = nowMs;
    m_presentClockMs = nowMs;
    // A first profit soon after the first sight, then every cycle.
    m_profitReadyMs = nowMs + 90 * 1000;
}

// Clears limits, task counters, mission progress and friend marks. Stocks such as ideas, energy,
// held presents and money carry over, as do a bought or open card game and the lifetime counters.
void DemoAccount::newDay()
{
    m_ideasToday = 0;
    m_presentMealsToday = 0;
    m_toiletPaperTaken = false;
    m_freeCardsUsed = false;
    m_missions.clear();
    std::fill(m_friendMarks.begin(), m_friendMarks.end(), quint8(0));
    m_presentsSentToday = 0;
    m_votesToday = 0;
    m_collectionsToday = 0;
    m_profitsToday = 0;
    m_duelsToday = 0;
    ++m_player.beard;
    m_arena.newDay();
}

void DemoAccount::advance(qint64 nowMs)
{
    const qint64 day = (nowMs / 1000 + kMoscowOffsetSecs) / 86400;
    // A clock that steps back leaves the day alone, so the limits are not reset again when it
    // catches up. A gap of several days runs newDay() once.
    if (day > m_day) {
        m_day = day;
        newDay();
    }
    // Credits growth lazily, from the time passed since the resource's clock, so no timer is
    // needed.
    const auto grow = [nowMs](qint64& value, qint64& clockMs, qint64 stepMs, qint64 max) {
        // While the stock is full the clock follows the present, so waiting at the maximum saves
        // up nothing for later. This also leaves energy above kEnergyMax untouched, where the min
        // below would cut it, for example 136 after a meal.
        if (value >= max) {
            clockMs = nowMs;
            return;
        }
        const qint64 steps = (nowMs - clockMs) / stepMs;
        if (steps <= 0)
            return;
        value = std::min(max, value + steps);
        // Moves by whole steps and not to nowMs, so the remainder counts towards the next unit.
        // With 4 ideas, 50 s passed and a 20 s step, two are added and the clock moves 40 s; the
        // other 10 s stay credited. Setting it to nowMs would starve a player who asks more often
        // than once per step.
        clockMs += steps * stepMs;
    };
    grow(m_ideas, m_ideaClockMs, kIdeaGrowMs, kIdeasInYard);
    grow(m_player.energy, m_energyClockMs, kEnergyGrowMs, kEnergyMax);
    grow(m_presentsHeld, m_presentClockMs, kPresentGrowMs, kPresentsMax);
    m_arena.advance(nowMs);
}

std::shared_ptr<const FriendTable> DemoGame::State::friendTable(int count)
{
    // operator[] leaves an empty pointer for a new size, which the test below fills. The reference
    // writes straight into the map.
    auto& table = friendTables[count];
    if (!table)
        table = makeFriendTable(count);
    return table;
}

int DemoGame::State::friendCount(const QString& userId) const
{
    const auto it = friendCounts.find(userId);
    return it == friendCounts.end() ? kFriendCount : it->second;
}

// nowMs matters just for a new account, where it starts the clocks; an existing one catches up in
// dispatch().
DemoAccount& DemoGame::State::account(const QString& userId, qint64 nowMs)
{
    auto& slot = accounts[userId];
    if (!slot)
        slot = std::make_unique<DemoAccount>(userId, friendTable(friendCount(userId)), nowMs);
    return *slot;
}

QString DemoAccount::dispatch(const QString& method, const FormFields& fields, qint64 now)
{
    // Must come before the handlers: they compare against limits and stocks that may have changed
    // since the last request.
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
        m_player.toiletPaper += 10;
        return tag("code", 0) + tag("toilet_paper", m_player.toiletPaper);
    }
    if (method == u"shaveBeard") {
        // The beard is tested before the soap, so a player without a beard gets code 1 whatever
        // the soap, and no soap is spent.
        if (m_player.beard <= 0)
            return tag("code", 1);
        if (m_player.soap <= 0)
            return tag("code", 3);
        --m_player.soap;
        m_player.beard = 0;
        return tag("code", 0) + tag("soap", m_player.soap);
    }
    // Matches by prefix; cardGame() tells the methods apart and returns the empty text for one it
    // does not know.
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
        return m_arena.getBoss(now);
    if (method == u"startBattle")
        return m_arena.startBattle(fields, now);
    if (method == u"hitBoss")
        return m_arena.hitBoss(fields, user, now);
    if (method == u"buySpell")
        return m_arena.buySpell(fields);
    if (method == u"useBuff")
        return m_arena.useBuff(fields, now);
    if (method == u"buyFlask")
        return m_arena.buyFlask(fields);
    if (method == u"buyKey")
        return m_arena.buyKey(fields);
    return {};
}

QString DemoAccount::office(const FormFields& fields)
{
    // Tested before the fields are read, so once the day's limit is reached a plain query gets -1
    // too.
    if (m_ideasToday >= kIdeasPerDay)
        return tag("ideascount", -1);
    if (!hasField(fields, QLatin1StringView("getidea")))
        return tag("ideascount", m_ideas) + tag("money", m_player.money);
    const auto wanted = wholeNumber(demoField(fields, QLatin1StringView("getidea")));
    // A bad or too large amount changes nothing. The reply then carries the stock with result 0,
    // while a successful one carries the amount taken.
    if (!wanted || *wanted < 1 || *wanted > m_ideas)
        return tag("ideascount", m_ideas) + tag("result", 0) + tag("money", m_player.money);
    m_ideas -= *wanted;
    m_ideasToday += *wanted;
    // Counts collections, not ideas: taking 3 ideas at once adds 1 here and 15 money below.
    ++m_collectionsToday;
    m_player.money += 5 * *wanted;
    // The collection reply names what was collected.
    return tag("ideascount", *wanted) + tag("result", 1) + tag("money", m_player.money);
}

QString DemoAccount::buildingsInfo(qint64 nowMs) const
{
    // The game reports a ready profit as a full cycle of eight hours.
    if (nowMs >= m_profitReadyMs)
        return tag("timetoprofit", 28800);
    // Rounds up to whole seconds, so a profit that is 1 ms away shows as 1 and not as 0.
    return tag("timetoprofit", (m_profitReadyMs - nowMs + 999) / 1000);
}

QString DemoAccount::buildingsCollect(qint64 nowMs)
{
    if (nowMs < m_profitReadyMs)
        return tag("code", 1);
    // The next cycle runs from the moment of collecting, so profits left waiting do not pile up.
    m_profitReadyMs = nowMs + kProfitCycleMs;
    ++m_profitsToday;
    const qint64 money = 250, rating = 5, love = 2;
    m_player.money += money;
    m_player.rating += rating;
    m_player.mastersLove += love;
    return tag("code", 0) + tag("money", money) + tag("rating", rating) + tag("love", love);
}

// Play takes a game, free or bought, and opens it; finish pays the prize and closes it.
// m_openCardGame carries the kind from one request to the other.
QString DemoAccount::cardGame(const QString& method)
{
    if (method == u"cardGameInit")
        return tag("canPlay", m_freeCardsUsed ? 0 : 1);
    if (method == u"cardGameBuy") {
        if (m_player.diamond < kCardPrice)
            return tag("result", 1);
        m_player.diamond -= kCardPrice;
        m_paidCardsBought = true;
        return tag("result", 0) + tag("diamondsLeft", m_player.diamond);
    }
    if (method == u"cardGamePlay") {
        if (m_openCardGame != 0)
            return tag("result", 1);
        // A bought game is used before the free one, which then stays available for the day.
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
        // The kind must be read before it is reset on the next line. The reset is what stops a
        // second finish from paying again.
        const qint64 prize = m_openCardGame == 2 ? 300 : 100;
        m_openCardGame = 0;
        m_player.money += prize;
        return tag("result", 0) + tag("prize", prize) + tag("money", m_player.money);
    }
    return {};
}

// On even days the tasks are 10 presents sent, 10 votes, 3 collections and 1 profit; on odd days
// 15 presents sent, 2 duels, 2 collections and 1 profit. A new id needs its own case in
// userTasks(), or it will count profits.
std::array<Job, 4> DemoAccount::todaysJobs() const
{
    // Two sets of four tasks, taking turns day by day.
    if (m_day % 2 == 0)
        return {{{1, 10}, {2, 10}, {5, 3}, {12, 1}}};
    return {{{1, 15}, {6, 2}, {5, 2}, {7, 1}}};
}

QString DemoAccount::userTasks() const
{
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
        // Ids 7 and 12 both land here and count collected building profits.
        default:
            progress = m_profitsToday;
            break;
        }
        // Capped so that the count shown does not pass the amount: 13 presents sent against a task
        // of 10 show as 10.
        progress = std::min(progress, job.amount);
        if (progress >= job.amount)
            ++done;
        reply += u"<job>" + tag("id", job.id) + tag("count", progress) + tag("amount", job.amount) + u"</job>";
    }
    // The closing job with id 0 counts finished tasks. Its amount of 4 must match the size of the
    // array from todaysJobs().
    return reply + u"<job>" + tag("id", 0) + tag("count", done) + tag("amount", 4) + u"</job>";
}

QString DemoAccount::duel(const FormFields& fields)
{
    if (demoField(fields, QLatin1StringView("enemy")).isEmpty())
        return tag("code", 1) + tag("win", 0);
    if (m_player.money < kDuelPrice)
        return tag("code", 3) + tag("win", 0);
    // The price is paid whether the duel is won or lost.
    m_player.money -= kDuelPrice;
    ++m_duels;
    ++m_duelsToday;
    // The roll depends on the player's duel count alone, not on the enemy, so the n-th duel ends
    // the same way for every player and replies stay repeatable.
    const quint64 roll = demoMix(static_cast<quint64>(m_duels), 77);
    const bool won = roll % 100 < 60;
    QString reply = tag("code", 0) + tag("win", won ? 1 : 0);
    if (won) {
        // Uses the digits above the last two, since those already decided the win. A roll of 1234
        // wins because 34 < 60, and gains 2 + 12 % 5 = 4 rating.
        const qint64 gain = 2 + static_cast<qint64>(roll / 100 % 5);
        m_player.rating += gain;
        reply += tag("rating", gain);
        if (m_duels % 5 == 0)
            reply += tag("collectionItem", 10 + m_duels % 7);
    } else {
        // A lost duel costs a little rating now and then.
        reply += tag("rating", roll % 3 == 0 ? -static_cast<qint64>(1 + roll / 7 % 3) : 0);
    }
    // Every eleventh duel adds an item, won or lost. Duel 22 gives 100 + 22 % 13 = 109.
    if (m_duels % 11 == 0)
        reply += tag("itemId", 100 + m_duels % 13);
    return reply + tag("money", m_player.money);
}

QString DemoAccount::cityInfo(const FormFields& fields)
{
    const auto city = wholeNumber(demoField(fields, QLatin1StringView("city")));
    if (!city || !cityExists(*city))
        return tag("code", 1) + tag("error", QStringLiteral("city closed"));
    // operator[] creates the city's entry with zero steps at the first look, which is why this
    // method is not const.
    const auto& done = m_missions[*city];
    QString reply = tag("city", *city) + tag("energy", m_player.energy);
    for (int n = 1; n <= kMissions; ++n)
        reply += u"<mission>" + tag("action_id", n) + tag("completeTick", done[static_cast<size_t>(n)])
            + tag("allTick", missionSteps(*city, n)) + tag("energyCost", missionEnergy(n)) + u"</mission>";
    return reply;
}

QString DemoAccount::cityAction(const FormFields& fields)
{
    const auto city = wholeNumber(demoField(fields, QLatin1StringView("city")));
    const auto type = wholeNumber(demoField(fields, QLatin1StringView("action_type")));
    const auto mission = wholeNumber(demoField(fields, QLatin1StringView("action_id")));
    // An absent or unreadable action_type also compares unequal to 3, so it is refused here. After
    // this test both numbers can be dereferenced, and the mission fits the array index.
    if (!city || !cityExists(*city) || type != 3 || !mission || *mission < 1 || *mission > kMissions)
        return tag("num", 3);
    const int n = static_cast<int>(*mission);
    qint64& done = m_missions[*city][static_cast<size_t>(n)];
    const qint64 steps = missionSteps(*city, n);
    // Comes before the energy test, so a finished mission gives num 1 even to a player with no
    // energy.
    if (done >= steps)
        return tag("num", 1);
    // 2002: not enough energy for this step.
    if (m_player.energy < missionEnergy(n)) {
        // Now and then a refused step turns up a stash.
        QString refused = tag("num", 2002) + tag("energy", m_player.energy);
        // Counts refusals over all cities and days; every third one brings a find. No energy is
        // taken and the mission does not move.
        if (++m_refusedSteps % 3 == 0) {
            ++m_stashesFound;
            refused += tag("new_collection_element", 200 + m_stashesFound % 17);
        }
        return refused;
    }
    m_player.energy -= missionEnergy(n);
    ++done;
    QString reply = tag("num", 0) + tag("energy", m_player.energy) + tag("completeTick", done);
    // True once per mission and day, because done grows by one and steps on a finished mission
    // return earlier.
    if (done == steps) {
        ++m_stashesFound;
        reply += tag("new_collection_element", 200 + m_stashesFound % 17);
    }
    return reply;
}

QString DemoAccount::takeData() const
{
    // Covers the empty friend list as well as having no presents: the sender below is picked by a
    // remainder of the list size, which must not be zero.
    if (m_presentsHeld <= 0 || m_friends->ids.isEmpty())
        return QStringLiteral("<takeData><!-- no data in takeData --></takeData>");
    QString reply = QStringLiteral("<takeData>");
    // Kinds cycle through 1 to 5 and the sender follows from the index, so asking again without a
    // change in the number held gives the same list.
    for (qint64 i = 0; i < m_presentsHeld; ++i)
        reply += u"<present>" + tag("present_id", 1 + i % 5)
            + tag("from",
                m_friends->ids.at(static_cast<qsizetype>(
                    demoMix(static_cast<quint64>(i), 3) % static_cast<quint64>(m_friends->ids.size()))))
            + u"</present>";
    return reply + u"</takeData>";
}

QString DemoAccount::eatPresents()
{
    // When the day's meals are used up and no presents are left, this test wins and the reply is
    // code 2.
    if (m_presentMealsToday >= kPresentMealsPerDay)
        return tag("code", 2);
    if (m_presentsHeld <= 0)
        return tag("code", 1);
    // A meal is at most a few presents, so that some are usually left when the day's meals run out.
    const qint64 eaten = std::min(m_presentsHeld, kPresentsPerMeal);
    ++m_presentMealsToday;
    // Each present gives 12 energy: a full meal takes 100 to 136, while 240 stops at the cap of
    // 250.
    m_player.energy = std::min(kEnergyCap, m_player.energy + 12 * eaten);
    m_presentsHeld -= eaten;
    QString reply = tag("code", 0) + tag("energy", m_player.energy);
    // The counter is already raised, so the first and third meals of the day bring a find and the
    // second does not.
    if (m_presentMealsToday % 2 == 1) {
        ++m_stashesFound;
        reply += tag("new_collection_element", 200 + m_stashesFound % 17);
    }
    return reply;
}

QString DemoAccount::friendRatingsReply() const
{
    QString reply = QStringLiteral("[");
    for (qsizetype i = 0; i < m_friends->ids.size(); ++i) {
        if (i > 0)
            reply += u',';
        // The JSON is built without escaping, which works because ids and ratings are made from
        // numbers in makeFriendTable().
        reply += u"{\"uid\":\"" + m_friends->ids.at(i) + u"\",\"rating\":\"" + m_friends->ratings.at(i) + u"\"}";
    }
    return reply + u']';
}

QString DemoAccount::vote(const FormFields& fields)
{
    const QString uid = demoField(fields, QLatin1StringView("friend_uid"));
    const QString kind = demoField(fields, QLatin1StringView("vote"));
    const auto position = m_friends->positions.constFind(uid);
    // Refuses strangers and unknown kinds before any mark is touched, so the position can be used
    // as an index below.
    if (position == m_friends->positions.cend() || (kind != u"5" && kind != u"2"))
        return tag("code", 1);
    quint8& marks = m_friendMarks[static_cast<size_t>(*position)];
    // Each kind has its own bit, so one friend can receive both votes on the same day.
    const quint8 mark = kind == u"5" ? VotedStrength : VotedSoup;
    // Once a day per friend and kind.
    if ((marks & mark) != 0)
        return tag("code", 2);
    marks |= mark;
    ++m_votesToday;
    // Kind 5 alone raises popularity, but both kinds count towards the urgent task above.
    if (kind == u"5")
        ++m_player.basePopularity;
    return tag("code", 0);
}

QString DemoAccount::sendPresents(const FormFields& fields)
{
    const auto presentId = wholeNumber(demoField(fields, QLatin1StringView("present_id")));
    // A bad present id refuses the whole request with a single code. Past this point each
    // recipient gets its own response, so some may succeed while others fail.
    if (!presentId || *presentId < 1 || *presentId > 5)
        return tag("code", 1);
    QString reply;
    // Empty parts are skipped, so stray commas add no response and a list with no ids gives an
    // empty reply.
    for (const QString& uid : demoField(fields, QLatin1StringView("recipients")).split(u',', Qt::SkipEmptyParts)) {
        int result = 0;
        const auto found = m_friends->positions.constFind(uid);
        const qsizetype position = found == m_friends->positions.cend() ? -1 : *found;
        if (position < 0)
            result = 1;
        else if ((position + 1) % 9 == 0)
            result = 3; // every ninth friend's box is full: no presents today
        else if ((m_friendMarks[static_cast<size_t>(position)] & Presented) != 0)
            result = 5; // this friend already got a present today
        else {
            // Marked at once, so an id repeated within the same request gets code 5 the second
            // time and is not counted twice.
            m_friendMarks[static_cast<size_t>(position)] |= Presented;
            ++m_presentsSentToday;
        }
        reply += u"<response>" + tag("uid", uid) + tag("code", result) + u"</response>";
    }
    return reply;
}

QString DemoAccount::info() const
{
    // The names are not Latin, but percent-encoding turns them into plain ASCII, so the Latin-1
    // conversion loses nothing.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(m_name));
    return tag("name", name) + tag("rating", m_player.rating) + tag("money", m_player.money)
        + tag("diamond", m_player.diamond) + tag("sugar", m_player.sugar) + tag("toilet_paper", m_player.toiletPaper)
        + tag("soap", m_player.soap) + tag("energy", m_player.energy) + tag("basePopularity", m_player.basePopularity)
        + tag("masters_love", m_player.mastersLove) + tag("playerTalentPoints", m_player.talentPoints)
        + tag("beard", m_player.beard) + tag("milk", m_player.milk) + m_arena.inventoryTags();
}

DemoGame::DemoGame(Clock clock)
    : m_state(
        std::make_unique<State>(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })))
{ }

// Defined here because State is incomplete in the header, and unique_ptr needs the full type to
// delete it.
DemoGame::~DemoGame() = default;

QString DemoGame::reply(const QString& method, const QList<QPair<QString, QString>>& fields)
{
    // The game only answers requests that carry the account and the signature fields.
    for (const char* name : {"user", "key", "sig", "method"}) {
        // Tests presence alone. Requests turned away here or below return before the lock, so they
        // create no player.
        if (!hasField(fields, QLatin1StringView(name)))
            return tag("code", -1);
    }
    if (demoField(fields, QLatin1StringView("method")) != method)
        return tag("code", -1);
    const QString user = demoField(fields, QLatin1StringView("user"));
    const std::lock_guard lock(m_state->mutex);
    // Read under the lock, so requests reach the accounts in the order of their clock readings.
    // Read earlier, a waiting thread could arrive with an older time than the account has already
    // seen.
    const qint64 now = m_state->clock();
    return m_state->account(user, now).dispatch(method, fields, now);
}

QStringList DemoGame::friendIds() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->friendTable(kFriendCount)->ids;
}

// Answers for an id without an account from the size it would be given, and does not create the
// account, so playerCount() stays the same.
QStringList DemoGame::friendIds(const QString& userId) const
{
    const std::lock_guard lock(m_state->mutex);
    const auto it = m_state->accounts.find(userId);
    if (it != m_state->accounts.end())
        return it->second->friendIds();
    return m_state->friendTable(m_state->friendCount(userId))->ids;
}

void DemoGame::setFriendCount(const QString& userId, int count)
{
    const std::lock_guard lock(m_state->mutex);
    const int bounded = std::max(0, count);
    // friendCounts holds exceptions alone; returning to the usual size removes the entry.
    if (bounded == kFriendCount)
        m_state->friendCounts.erase(userId);
    else
        m_state->friendCounts[userId] = bounded;
    // The account has to go, because its marks and its arena were set up for the old list. Its
    // progress is lost, and the next request builds a new one with the new size.
    m_state->accounts.erase(userId);
}

// Counts the accounts that exist now, so an id reset by setFriendCount() is left out until its
// next request.
int DemoGame::playerCount() const
{
    const std::lock_guard lock(m_state->mutex);
    return static_cast<int>(m_state->accounts.size());
}

} // namespace vortak::sim
