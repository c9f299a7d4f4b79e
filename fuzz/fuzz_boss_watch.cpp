// SPDX-License-Identifier: GPL-3.0-or-later
// One boss watch step over any getBoss and startBattle replies and any queue: nothing escapes the
// step, the queue is walked down at most once, the counters agree with the log, and the requests
// stay within what the lines taken and the battles started allow.
#include "Check.h"
#include "ScriptedContext.h"
#include "bosses/BossQueue.h"
#include "bosses/BossWatch.h"
#include "bosses/BossWatchDisplay.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

namespace
{
// The queue's length is part of the input: a long one walks far down; a cap keeps each run short.
constexpr qsizetype MaxQueueLines = 4096;

class FakeDisplay final : public BossAttack, public BossWatchDisplay
{
public:
    FakeDisplay(bool attackOn, const BossQueue& watched)
        : attack(attackOn)
        , queue(watched)
    { }

    bool bossAttackOn() const override { return attack; }
    void switchBossAttackOff() override
    {
        CHECK(attack && queue.isEmpty());
        attack = false;
        ++switchedOff;
    }
    void clearBattle() override { }
    void showBattle(const BattleScreen& view) override
    {
        CHECK(view.failed || view.damageLines.has_value());
        if (view.bossId)
            CHECK(*view.bossId >= 1 && *view.bossId <= 16);
    }
    void setResultCaption(const QString& caption) override { captions << caption; }
    void strikeAutomaticHit() override { ++strikes; }

    bool attack;
    const BossQueue& queue;
    QStringList captions;
    int switchedOff = 0;
    int strikes = 0;
};

// Replies rarely hold the tags by chance: with bit 1 of the first byte set, the rest is read as a
// sequence of the pieces the step looks for.
QString textOf(const uint8_t* data, size_t size, bool pieces)
{
    if (!pieces)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const char* const Pieces[] = {"\x01", "\x02", "\n", "<screen>", "</screen>", "boss", "battle",
        "<battle_result>", "</battle_result>", "<id>", "</id>", "<status>", "</status>", "win", "<code>", "</code>",
        "<mode>", "</mode>", "simple", "<h_full>", "</h_full>", "<h_now>", "</h_now>", "<battle_time>",
        "</battle_time>", "<friends_rating>", "</friends_rating>", "<friend>", "</friend>", "<uid>", "</uid>",
        "<damage>", "</damage>", "0", "1", "2", "3", "6", "16", "17", "-", " - ", "Кирпич - 1", "Махно - 3",
        "Дядя Миша - 2", "Бес - 4"};
    QString text;
    for (size_t i = 0; i < size; ++i)
        text += QString::fromUtf8(Pieces[data[i] % (sizeof(Pieces) / sizeof(Pieces[0]))]);
    return text;
}

qsizetype countOf(const QStringList& lines, const QString& start)
{
    return std::count_if(
        lines.cbegin(), lines.cend(), [&start](const QString& line) { return line.startsWith(start); });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    // The first byte: bit 0 the boss attack, bit 1 the pieces, the rest how often the queue repeats.
    const bool attackOn = data[0] & 1;
    const QString text = textOf(data + 1, size - 1, data[0] & 2);
    // The replies, handed out in turn, then after a 0x02 the queue lines.
    const qsizetype split = text.indexOf(QChar(2));
    const QStringList replies = text.left(split).split(QChar(1));
    QStringList lines = split < 0 ? QStringList() : text.mid(split + 1).split(u'\n');
    const int repeats = 1 << ((data[0] >> 2) % 12);
    QStringList queue;
    for (int i = 0; i < repeats && !lines.isEmpty() && queue.size() < MaxQueueLines; ++i)
        queue += lines;
    queue = queue.mid(0, MaxQueueLines);
    const qsizetype queued = queue.size();

    fuzz::ScriptedContext context(replies);
    BossQueue model;
    for (const QString& line : queue)
        model.append(line);
    FakeDisplay display(attackOn, model);
    BossWatch watch(context, model, display, display);
    watch.getBoss();

    // Lines are taken from the front only while the attack is on; only a taken line starts a battle.
    const qsizetype taken = queued - model.size();
    CHECK(model.lines() == queue.mid(taken));
    CHECK(taken == 0 || attackOn);
    const qsizetype getBoss = context.methods.count(QStringLiteral("getBoss"));
    const qsizetype startBattle = context.methods.count(QStringLiteral("startBattle"));
    CHECK(getBoss + startBattle == context.methods.size());
    CHECK(startBattle <= taken);
    // The first step, one more per line taken, one more per battle started.
    CHECK(display.strikes == countOf(context.lines, QStringLiteral("Успешно напали на босса - ")));
    CHECK(getBoss >= 1 && getBoss <= 1 + taken + display.strikes);
    CHECK(display.switchedOff <= 1);
    CHECK(display.switchedOff == countOf(context.lines, QStringLiteral("Все боссы завалены!")));

    // The counters: one per result line, the caption set after each.
    const qsizetype won = countOf(context.lines, QStringLiteral("Вы победили босса - "));
    const qsizetype lost = countOf(context.lines, QStringLiteral("Вы проиграли боссу - "));
    CHECK(watch.wins() == won && watch.battles() == won + lost);
    CHECK(display.captions.size() == won + lost);
    if (!display.captions.isEmpty())
        CHECK(display.captions.constLast() == QStringLiteral("Побед %1 из %2").arg(watch.wins()).arg(watch.battles()));
    return 0;
}
