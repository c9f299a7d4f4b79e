// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoBossArena.h"

#include <algorithm>

namespace vortak::sim
{

namespace
{
// Plays out timed boss battles for a simulated player and answers each game request with tagged
// text. One battle at most runs at a time, and its time passes only in advance, which getBoss,
// startBattle and hitBoss call first to catch up on the friends' strikes. startBattle opens a
// battle, hitBoss takes health from the boss, and finish closes the battle and leaves a result for
// the next getBoss. The purchases and buffs change the stocks, balances and end times that hitBoss
// reads. Time comes in as nowMs; no clock is read here.
constexpr int kFriendsPerBattle = 8;
constexpr qint64 kBattlesPerBossPerDay = 5;
constexpr qint64 kBuffMs = 10 * 60 * 1000;
constexpr qint64 kFreeHitCooldownMs = 10 * 1000;
// Indexed by mode - 1, so the order must match modeDigit and the per-mode tables of health,
// duration and wins.
constexpr std::array<QLatin1StringView, 3> kModeNames = {
    QLatin1StringView("simple"), QLatin1StringView("cool"), QLatin1StringView("epic")};

// One hit that is paid for on use, unlike weapons 4 to 6, which are taken from a stock bought
// beforehand.
struct Hit
{
    int spellId;
    qint64 damage;
    qint64 moneyCost;
    qint64 diamondCost;
};
// Spells 1, 2, 3 and 7 are the hits; 1 is free but needs a short rest between uses.
constexpr std::array<Hit, 4> kHits = {{{1, 15, 0, 0}, {2, 30, 10, 0}, {3, 70, 0, 1}, {7, 160, 0, 3}}};
// Weapons 4, 5, 6: damage per weapon used, price in roubles per weapon bought.
constexpr std::array<qint64, 3> kWeaponDamage = {50, 80, 300};
// Indexed by spell id - 4 like the damage table; buySpell takes the price from the player's
// diamond balance.
constexpr std::array<qint64, 3> kWeaponPrice = {4, 5, 18};
// Flasks 3..8: price in toilet paper, extra damage in percent while active.
constexpr std::array<qint64, 6> kFlaskPrice = {3, 3, 3, 5, 5, 5};
// Indexed by flask id - 3: flasks 3 to 5 add 20 percent each, flasks 6 to 8 add 50.
constexpr std::array<qint64, 6> kFlaskBonus = {20, 20, 20, 50, 50, 50};

// Gives 1 to 3 for a known mode name and 0 for any other text. Callers must turn 0 away before
// using mode - 1 as an index.
int modeDigit(const QString& name)
{
    for (int i = 0; i < 3; ++i) {
        if (name == kModeNames[static_cast<size_t>(i)])
            return i + 1;
    }
    return 0;
}

// 0 means done, 1 a request that does not fit, 2 a missing key, weapon or flask, 3 too small a
// balance, 4 a stash already used today, 5 a free hit still resting, 6 a boss fought too often
// today.
QString code(int value)
{
    return demoTag(QLatin1StringView("code"), value);
}

/// A whole number in [low, high], or nullopt.
std::optional<qint64> wholeNumber(const QString& text, qint64 low, qint64 high)
{
    // Empty or non-numeric text and values beyond 64 bits leave ok false, so they end as nullopt
    // like a number out of range.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}
} // namespace

DemoBossArena::DemoBossArena(DemoPlayer& player, QStringList battleFriends)
    : m_player(player)
    , m_battleFriends(std::move(battleFriends))
{
    // A player who has played a while: some wins, a few keys, a small stock of weapons and flasks.
    m_bosses[1] = {{12, 3, 1}, 0, 0};
    m_bosses[2] = {{5, 1, 0}, 1, 0};
    m_bosses[3] = {{2, 0, 0}, 0, 0};
    m_bosses[4] = {{1, 0, 0}, 0, 0};
    // Boss 6 is listed twice and so starts with two keys.
    for (const int id : {6, 6, 7, 8, 11, 12, 14})
        ++m_bosses[static_cast<size_t>(id)].keys;
    m_spells = {5, 2, 1};
    m_flasks = {2, 2, 1, 1, 0, 1};
}

// Boss 3 in mode 2 has 150 * 4 * 3 = 1800 health. The mode must be 1 to 3, since mode - 1 is the
// index.
qint64 DemoBossArena::fullHealth(int bossId, int mode)
{
    static constexpr std::array<qint64, 3> factor = {1, 3, 12};
    return 150 * (bossId + 1) * factor[static_cast<size_t>(mode - 1)];
}

qint64 DemoBossArena::battleSeconds(int mode)
{
    static constexpr std::array<qint64, 3> seconds = {600, 900, 1200};
    return seconds[static_cast<size_t>(mode - 1)];
}

// Resets only the daily limits. Keys, stocks, active buffs and a running battle carry over into
// the new day.
void DemoBossArena::newDay()
{
    for (auto& boss : m_bosses)
        boss.battlesToday = 0;
    m_stashUsedToday = false;
}

// Applies every strike due by nowMs in one go, so the outcome depends on the times passed in and
// not on how often it is called. It may end the battle, so callers must look at m_battle again
// afterwards.
void DemoBossArena::advance(qint64 nowMs)
{
    if (!m_battle)
        return;
    Battle& battle = *m_battle;
    // Ticks stop at the end of the battle: a call that comes long after it adds no strikes beyond
    // the battle's length.
    const qint64 lastTick = (battle.endMs - battle.startMs) / kFriendTickMs;
    const qint64 dueTicks = std::min((nowMs - battle.startMs) / kFriendTickMs, lastTick);
    while (battle.ticksApplied < dueTicks) {
        ++battle.ticksApplied;
        // Each friend in the battle strikes once per tick, harder against the later bosses.
        for (int f = 0; f < kFriendsPerBattle && f < battle.damage.size(); ++f) {
            // The start time, tick and friend index seed the roll. The factor 16 keeps the seeds
            // apart, because f stays below 8: tick 1 uses 16 to 23, tick 2 uses 32 to 39.
            const quint64 roll =
                demoMix(static_cast<quint64>(battle.startMs), static_cast<quint64>(battle.ticksApplied * 16 + f));
            // The hit is between 1 and bossId + 2, for example 1 to 3 against boss 1.
            const qint64 hit = 1 + static_cast<qint64>(roll % static_cast<quint64>(battle.bossId + 2));
            battle.damage[f].second += hit;
            battle.health -= hit;
        }
        // Checked before the time limit, so a boss brought down by strikes that were due in time
        // counts as won even if the call comes after the end. The return is needed because finish
        // has cleared the battle that the reference points to.
        if (battle.health <= 0) {
            finish(true);
            return;
        }
    }
    if (nowMs >= battle.endMs)
        finish(false);
}

// Needs a running battle. Everything is read from it before the reset at the end, which leaves the
// local reference invalid.
void DemoBossArena::finish(bool won)
{
    const Battle& battle = *m_battle;
    m_result = Result{battle.bossId, battle.mode, won};
    if (won) {
        BossRecord& record = m_bosses[static_cast<size_t>(battle.bossId)];
        ++record.wins[battle.mode - 1];
        // A won battle drops a key for the next boss, so that the ladder can be climbed.
        ++m_bosses[static_cast<size_t>(std::min(battle.bossId + 1, kBossCount))].keys;
        // A win adds 2, 4 or 6 rating for modes 1, 2 and 3.
        m_player.rating += 2 * battle.mode;
    }
    m_battle.reset();
}

// Replies with the battle in progress, or with the plain boss screen plus the last result if one
// is waiting.
QString DemoBossArena::getBoss(qint64 nowMs)
{
    advance(nowMs);
    if (!m_battle) {
        QString reply = QStringLiteral("<screen>boss</screen>");
        if (m_result) {
            // Reported once: the next boss screen comes without it.
            reply += u"<battle_result>" + demoTag(QLatin1StringView("id"), m_result->bossId)
                + demoTag(QLatin1StringView("mode"), QString(kModeNames[static_cast<size_t>(m_result->mode - 1)]))
                + demoTag(QLatin1StringView("status"), m_result->won ? QStringLiteral("win") : QStringLiteral("lose"))
                + u"</battle_result>";
            m_result.reset();
        }
        return reply;
    }
    const Battle& battle = *m_battle;
    // Sorted as a copy: advance finds the strikers by their position in battle.damage, so
    // reordering the original would hand strikes to other entries. The stable sort keeps equal
    // damage in joining order.
    auto ranking = battle.damage;
    std::stable_sort(ranking.begin(), ranking.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QString friends;
    for (const auto& [uid, damage] : ranking)
        friends += u"<friend>" + demoTag(QLatin1StringView("uid"), uid) + demoTag(QLatin1StringView("damage"), damage)
            + u"</friend>";
    // Sent as seconds rounded up, so 1 ms left still shows as 1 and 1500 ms as 2.
    const qint64 leftMs = std::max<qint64>(0, battle.endMs - nowMs);
    // The boss id must be the reply's first <id>.
    return u"<screen>battle</screen><battle>" + demoTag(QLatin1StringView("id"), battle.bossId)
        + demoTag(QLatin1StringView("mode"), QString(kModeNames[static_cast<size_t>(battle.mode - 1)]))
        + demoTag(QLatin1StringView("h_full"), battle.fullHealth)
        + demoTag(QLatin1StringView("h_now"), std::max<qint64>(0, battle.health))
        + demoTag(QLatin1StringView("battle_time"), (leftMs + 999) / 1000) + u"<friends_rating>" + friends
        + u"</friends_rating></battle>";
}

// All refusals come before the first change, so a refused start costs neither a key nor one of the
// day's battles.
QString DemoBossArena::startBattle(const FormFields& fields, qint64 nowMs)
{
    advance(nowMs);
    const auto bossId = wholeNumber(demoField(fields, QLatin1StringView("boss_id")), 1, kBossCount);
    const int mode = modeDigit(demoField(fields, QLatin1StringView("mode")));
    if (!bossId || mode == 0 || m_battle)
        return code(1);
    BossRecord& record = m_bosses[static_cast<size_t>(*bossId)];
    if (record.battlesToday >= kBattlesPerBossPerDay)
        return code(6);
    // The first five bosses can be fought in the simple mode without a key.
    const bool needsKey = *bossId > 5 || mode > 1;
    if (needsKey && record.keys <= 0)
        return code(2);
    if (needsKey)
        --record.keys;
    ++record.battlesToday;
    ++m_battlesStarted;

    Battle battle;
    battle.bossId = static_cast<int>(*bossId);
    battle.mode = mode;
    battle.fullHealth = fullHealth(battle.bossId, mode);
    battle.health = battle.fullHealth;
    battle.startMs = nowMs;
    battle.endMs = nowMs + battleSeconds(mode) * 1000;
    QStringList chosen;
    // Draws friends by a hash of the battle number and k, skipping repeats. The limit of 64 draws
    // ends the loop when the list holds fewer than eight different friends; the battle then starts
    // with those found.
    for (quint64 k = 0; chosen.size() < kFriendsPerBattle && k < 64 && !m_battleFriends.isEmpty(); ++k) {
        const QString& uid = m_battleFriends.at(static_cast<qsizetype>(
            demoMix(static_cast<quint64>(m_battlesStarted), k) % static_cast<quint64>(m_battleFriends.size())));
        if (!chosen.contains(uid))
            chosen << uid;
    }
    for (const QString& uid : chosen)
        battle.damage.append({uid, 0});
    m_battle = battle;
    // Drops a result not yet fetched, so that getBoss cannot report the earlier battle after this
    // one has begun.
    m_result.reset();
    return code(0) + demoTag(QLatin1StringView("battle_time"), battleSeconds(mode));
}

// Different flasks add up and the stash doubles the sum: flasks 3 and 6 give 100 + 20 + 50 = 170,
// with the stash 340. A buff no longer counts at the very millisecond it ends.
qint64 DemoBossArena::damageMultiplier(qint64 nowMs) const
{
    qint64 percent = 100;
    for (size_t i = 0; i < m_flaskActiveUntil.size(); ++i) {
        if (m_flaskActiveUntil[i] > nowMs)
            percent += kFlaskBonus[i];
    }
    if (m_stashActiveUntil > nowMs)
        percent *= 2;
    return percent;
}

// Needs a running battle. Health may drop below zero here; the replies clamp it, and the caller
// decides whether the battle is over.
void DemoBossArena::addDamage(const QString& who, qint64 amount)
{
    Battle& battle = *m_battle;
    auto it = std::find_if(battle.damage.begin(), battle.damage.end(), [&](const auto& e) { return e.first == who; });
    if (it == battle.damage.end())
        battle.damage.append({who, amount});
    else
        it->second += amount;
    battle.health -= amount;
}

// Spends a weapon stock or a balance, then applies the buffed damage. Because advance runs first,
// a hit that arrives after the battle has ended gets code 1 and costs nothing.
QString DemoBossArena::hitBoss(const FormFields& fields, const QString& userId, qint64 nowMs)
{
    advance(nowMs);
    const auto bossId = wholeNumber(demoField(fields, QLatin1StringView("boss_id")), 1, kBossCount);
    const auto amount = wholeNumber(demoField(fields, QLatin1StringView("amount")), 1, 1000000);
    const auto spellId = wholeNumber(demoField(fields, QLatin1StringView("spell_id")), 1, 7);
    if (!m_battle || !bossId || *bossId != m_battle->bossId || !amount || !spellId)
        return code(1);

    qint64 base = 0;
    if (*spellId >= 4 && *spellId <= 6) {
        // A reference into the stock, so the subtraction below takes the weapons from it. The
        // whole amount must be held; a part is not used.
        qint64& held = m_spells[static_cast<size_t>(*spellId - 4)];
        if (held < *amount)
            return code(2);
        held -= *amount;
        base = kWeaponDamage[static_cast<size_t>(*spellId - 4)] * *amount;
    } else {
        const auto hit = std::find_if(kHits.begin(), kHits.end(), [&](const Hit& h) { return h.spellId == *spellId; });
        if (hit == kHits.end() || *amount != 1)
            return code(1);
        if (m_player.money < hit->moneyCost || m_player.diamond < hit->diamondCost)
            return code(3);
        // The rest is tied to the arena and not to the battle, so starting a new battle does not
        // shorten it.
        if (hit->spellId == 1) {
            if (nowMs < m_freeHitReadyAt)
                return code(5);
            m_freeHitReadyAt = nowMs + kFreeHitCooldownMs;
        }
        m_player.money -= hit->moneyCost;
        m_player.diamond -= hit->diamondCost;
        base = hit->damage;
    }
    // Whole-number division drops the fraction: 15 damage at 150 percent gives 22.
    const qint64 damage = base * damageMultiplier(nowMs) / 100;
    addDamage(userId, damage);
    // Read before finish, which clears the battle.
    const qint64 left = std::max<qint64>(0, m_battle->health);
    if (m_battle->health <= 0)
        finish(true);
    return code(0) + demoTag(QLatin1StringView("damage"), damage) + demoTag(QLatin1StringView("h_now"), left);
}

QString DemoBossArena::buySpell(const FormFields& fields)
{
    const auto spellId = wholeNumber(demoField(fields, QLatin1StringView("spell_id")), 4, 6);
    const auto amount = wholeNumber(demoField(fields, QLatin1StringView("amount")), 1, 1000000);
    if (demoField(fields, QLatin1StringView("buy_type")) != QLatin1StringView("collected") || !spellId || !amount)
        return code(1);
    const qint64 price = kWeaponPrice[static_cast<size_t>(*spellId - 4)] * *amount;
    if (m_player.diamond < price)
        return code(3);
    m_player.diamond -= price;
    m_spells[static_cast<size_t>(*spellId - 4)] += *amount;
    return code(0) + demoTag(QLatin1StringView("diamond"), m_player.diamond);
}

// Buffs need no running battle; their time runs from the moment of use.
QString DemoBossArena::useBuff(const FormFields& fields, qint64 nowMs)
{
    const auto buffId = wholeNumber(demoField(fields, QLatin1StringView("buff_id")), 3, 16);
    if (!buffId)
        return code(1);
    if (*buffId == 16) {
        if (m_stashUsedToday)
            return code(4);
        m_stashUsedToday = true;
        m_stashActiveUntil = nowMs + kBuffMs;
        return code(0);
    }
    if (*buffId > 8)
        return code(1);
    const auto index = static_cast<size_t>(*buffId - 3);
    if (m_flasks[index] <= 0)
        return code(2);
    --m_flasks[index];
    // Another flask of the same kind extends the time and not the strength: with 4 minutes left,
    // it then lasts 14.
    m_flaskActiveUntil[index] = std::max(m_flaskActiveUntil[index], nowMs) + kBuffMs;
    return code(0);
}

QString DemoBossArena::buyFlask(const FormFields& fields)
{
    const auto flaskId = wholeNumber(demoField(fields, QLatin1StringView("flask_id")), 3, 8);
    const auto amount = wholeNumber(demoField(fields, QLatin1StringView("amount")), 1, 1000);
    if (!flaskId || !amount)
        return code(1);
    const auto index = static_cast<size_t>(*flaskId - 3);
    const qint64 price = kFlaskPrice[index] * *amount;
    if (m_player.toiletPaper < price)
        return code(3);
    m_player.toiletPaper -= price;
    m_flasks[index] += *amount;
    return code(0) + demoTag(QLatin1StringView("toilet_paper"), m_player.toiletPaper);
}

QString DemoBossArena::buyKey(const FormFields& fields)
{
    const auto keyId = wholeNumber(demoField(fields, QLatin1StringView("key_id")), 1, kBossCount);
    if (!keyId)
        return code(1);
    // Keys of the first five bosses cost roubles, of Палыч and Циклоп toilet paper; the rest only drop.
    qint64* purse = nullptr;
    // Bosses 1 to 5 cost 3 to 15, boss 6 costs 3 and boss 7 costs 6.
    qint64 price = 0;
    if (*keyId <= 5) {
        purse = &m_player.diamond;
        price = 3 * *keyId;
    } else if (*keyId <= 7) {
        purse = &m_player.toiletPaper;
        price = 3 * (*keyId - 5);
    } else {
        return code(1);
    }
    if (*purse < price)
        return code(3);
    *purse -= price;
    ++m_bosses[static_cast<size_t>(*keyId)].keys;
    return code(0);
}

// Lists zero stocks too, and turns the indexes back into ids: weapons from 4, flasks from 3.
// winCount covers all three modes, so cool and epic wins are contained in it: wins of 12, 3 and 1
// give 16.
QString DemoBossArena::inventoryTags() const
{
    QString out = QStringLiteral("<collected_spells>");
    for (size_t i = 0; i < m_spells.size(); ++i)
        out += u"<spell id=\"" + QString::number(i + 4) + u"\">" + QString::number(m_spells[i]) + u"</spell>";
    out += u"</collected_spells><playerFlasks>";
    for (size_t i = 0; i < m_flasks.size(); ++i)
        out += u"<flask id=\"" + QString::number(i + 3) + u"\">" + QString::number(m_flasks[i]) + u"</flask>";
    out += u"</playerFlasks><playerWins>";
    for (int id = 1; id <= kBossCount; ++id) {
        const BossRecord& record = m_bosses[static_cast<size_t>(id)];
        out += u"<playerWin>" + demoTag(QLatin1StringView("bossId"), id)
            + demoTag(QLatin1StringView("winCount"), record.wins[0] + record.wins[1] + record.wins[2])
            + demoTag(QLatin1StringView("coolWinCount"), record.wins[1])
            + demoTag(QLatin1StringView("epicWinCount"), record.wins[2])
            + demoTag(QLatin1StringView("droppedKeys"), record.keys) + u"</playerWin>";
    }
    return out + u"</playerWins>";
}

} // namespace vortak::sim
