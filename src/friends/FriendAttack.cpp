// SPDX-License-Identifier: GPL-3.0-or-later
#include "friends/FriendAttack.h"

#include "api/ReplyParsing.h"
#include "api/WholeNumber.h"
#include "friends/beatFriend.h"
#include "game/FriendList.h"
#include "game/GameContext.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"

#include <algorithm>
#include <limits>

namespace vortak
{

namespace
{
// Drives the attack on a friend: it checks the entered id and count, asks for confirmation, starts
// a beatFriend run and keeps the statistics of its attacks. The same button starts and stops,
// depending on whether m_current is set. countAttack takes the result of one attack and runEnded
// the totals of a run. A stopped run is no longer current but stays in m_runs while it lives, so
// several can exist at once. While no window is bound, view() hands out one that does nothing.
const QString StartCaption = QStringLiteral("Наехать на кореша");
const QString StopCaption = QStringLiteral("Остановить нападение");
const QString Separator = QStringLiteral(" - ");

std::optional<qint64> countOf(const QString& text)
{
    // Digits only, and never more than the box can hold.
    bool ok = false;
    // Parsing in 64 bits lets 3000000000 be read as a number and then turned down by the range
    // check.
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0 || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return value;
}

// Tells a number too long to parse from text that is no number. The empty check is needed because
// all_of is true for an empty range.
bool allDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
} // namespace

FriendAttack::Outcome FriendAttack::outcomeOf(const QString& reply)
{
    Outcome outcome;
    outcome.win = Pars(reply, QStringLiteral("win")) == u"1";
    outcome.rating = wholeNumberIfAny(Pars(reply, QStringLiteral("rating")));
    // A missing element is the empty text, which is no number; "0" is one.
    for (const char* item : {"collectionItem", "itemId"}) {
        // The two elements count separately, so a reply with a number in both adds 2 items.
        if (wholeNumberIfAny(Pars(reply, QString::fromLatin1(item))))
            ++outcome.items;
    }
    return outcome;
}

namespace
{
/// No attack window: empty entries, every question answered No.
class NoAttackWindow final : public FriendAttackDisplay
{
public:
    QString friendIdText() const override { return {}; }
    void setFriendIdText(const QString&) override { }
    void showFriendIdNormal() override { }
    QString countText() const override { return {}; }
    void setCountText(const QString&) override { }
    QString delayText() const override { return {}; }
    bool allCigarettesChecked() const override { return false; }
    void setAllCigarettesChecked(bool) override { }
    void setCountEnabled(bool) override { }
    void setInputsEnabled(bool) override { }
    void setStartCaption(const QString&) override { }
    void showStatistics(const AttackStatistics&) override { }
    void appendFriendLine(const QString&) override { }
    void inform(const QString&) override { }
    bool ask(const QString&) override { return false; }
};

// One window serves every caller, which works because it keeps no state.
FriendAttackDisplay& noWindow()
{
    static NoAttackWindow window;
    return window;
}
} // namespace

FriendAttack::FriendAttack(SessionContext& game)
    : m_game(game)
{ }

FriendAttack::~FriendAttack()
{
    // Runs hold a reference to this object and may outlive it, so each one still alive is
    // detached. The pointers of deleted runs have become null by themselves.
    for (const QPointer<beatFriend>& run : std::as_const(m_runs)) {
        if (run)
            run->detach();
    }
}

DisplayBinding<FriendAttackDisplay> FriendAttack::bindDisplay(FriendAttackDisplay& view)
{
    return {m_view, view};
}

// Looked up on each call, so binding or unbinding a window takes effect at the next use.
FriendAttackDisplay& FriendAttack::view()
{
    return m_view ? *m_view : noWindow();
}

bool FriendAttack::running() const
{
    return m_current != nullptr;
}

// While m_placeholder is set, the id box does not count as filled in and Button1Click refuses it.
// Only the first entry changes anything.
void FriendAttack::Edit1Enter()
{
    if (!m_placeholder)
        return;
    m_placeholder = false;
    view().showFriendIdNormal();
}

void FriendAttack::Edit2Exit()
{
    const QString text = view().countText();
    const auto count = countOf(text);
    const int largest = m_game.session().maxAttacks;
    // Digits past what the box holds as a number are above the largest count as well.
    if ((count && *count > largest) || (!count && allDigits(text)))
        view().setCountText(QString::number(largest));
}

void FriendAttack::CheckBox1Click(bool checked)
{
    if (!checked) {
        view().setCountEnabled(true);
        return;
    }
    view().setCountEnabled(false);
    try {
        const QString reply = m_game.call(QStringLiteral("getInfo"));
        // Whole-number division drops the remainder: if Price were 30, money of 100 would give 3
        // attacks.
        view().setCountText(QString::number(wholeNumber(Pars(reply, QStringLiteral("money"))) / Price));
    } catch (const ParseError&) {
        // No reply or no whole number: the box is left unchecked, without a message.
        view().setCountEnabled(true);
        view().setAllCigarettesChecked(false);
    }
}

void FriendAttack::Button1Click()
{
    if (running()) {
        stop();
        return;
    }
    const QString friendId = view().friendIdText();
    if (friendId.isEmpty() || m_placeholder) {
        view().inform(QStringLiteral("Введите ID кореша, на которого хотите напасть"));
        return;
    }
    // An empty box or a row of zeros is a count of 0 as well.
    const auto count = countOf(view().countText());
    if (!count || *count == 0) {
        view().inform(QStringLiteral("Укажите сколько раз вы хотите напасть на кореша"));
        return;
    }
    // The count is 64 bits wide, so the total price is also computed in 64 bits and the largest
    // count does not overflow an int.
    const QString question = QStringLiteral("Вы хотите напасть на id") + friendId + QLatin1Char(' ')
        + QString::number(*count) + QStringLiteral(" раз за ") + QString::number(*count * Price)
        + QStringLiteral(" папирос?");
    if (!view().ask(question))
        return;

    view().setInputsEnabled(false);
    view().setCountEnabled(false);
    view().setStartCaption(StopCaption);

    const Session& values = m_game.session();
    const ServerTable& servers = m_game.servers();
    auto* run = new beatFriend(*this,
        RunSetup{values.userId, values.authKey, servers.address(values.serverNumber), servers.referer,
            values.friendCount, m_game.friends().reader()});
    // Drops the entries of runs already deleted, so the list does not grow with every start.
    m_runs.removeAll(QPointer<beatFriend>());
    m_runs.append(run);
    // The run's state is set before start(): resetting m_runDone afterwards could wipe out attacks
    // already counted.
    m_current = run;
    m_runDone = 0;
    m_runTotal = static_cast<int>(std::min<qint64>(*count, std::numeric_limits<int>::max()));
    run->start();
}

// Needs a current run. Clearing m_current makes running() false at once, so a new run can start
// before the stopped one has finished.
void FriendAttack::stop()
{
    m_current->stop();
    m_current = nullptr;
    showIdle();
}

void FriendAttack::showIdle()
{
    // With all cigarettes checked, the count comes from the money, so its box stays locked.
    if (!view().allCigarettesChecked())
        view().setCountEnabled(true);
    view().setInputsEnabled(true);
    view().setStartCaption(StartCaption);
}

void FriendAttack::Button2Click()
{
    // "Авторитет" stays.
    m_statistics = AttackStatistics{0, 0, 0, 0, m_statistics.rating};
    view().showStatistics(m_statistics);
}

void FriendAttack::Button3Click()
{
    // Positions run from 1 to the returned count inclusive.
    const int n = m_game.getFriends();
    for (int position = 1; position <= n; ++position) {
        const FriendList::Entry entry = m_game.friends().entry(position);
        view().appendFriendLine(entry.id + Separator + entry.rating);
    }
}

// Undoes the line format of Button3Click: "123 - 45" gives "123". Text without the separator is
// taken whole as the id.
QString FriendAttack::friendIdOf(const QString& line)
{
    const qsizetype at = line.indexOf(Separator);
    return at < 0 ? line : line.left(at);
}

void FriendAttack::ListBox1Click(const QString& line)
{
    // The placeholder state has to go first, or Button1Click would still refuse the id filled in
    // here. During a run the id box keeps its text.
    Edit1Enter();
    if (!running())
        view().setFriendIdText(friendIdOf(line));
}

QString FriendAttack::ListBox1DblClick(const QString& line) const
{
    if (line.isEmpty())
        return {};
    return ProgramSettings(ConfigFile(m_game.configPath())).profileAddress(friendIdOf(line));
}

void FriendAttack::countAttack(const Outcome& outcome, int runWins)
{
    ++m_statistics.attacks;
    ++m_runDone;
    // A lost duel may cost rating: the history sums the same as "Авторитет" and the run's log line.
    m_game.noteOutcome(outcome.win ? HistoryKind::DuelWon : HistoryKind::DuelLost, {}, outcome.rating.value_or(0));
    if (outcome.win)
        m_statistics.wins = runWins;
    else
        ++m_statistics.losses;
    if (outcome.rating)
        m_statistics.rating += *outcome.rating;
    m_statistics.items += outcome.items;
    view().showStatistics(m_statistics);
}

void FriendAttack::runEnded(const beatFriend* run, int wins, int attacks, qint64 rating, int collect)
{
    // Only the current run may return the window to idle. One stopped earlier just logs its
    // totals, since the controls may by then belong to a newer run.
    if (run == m_current) {
        m_current = nullptr;
        showIdle();
    }
    m_game.Log(QStringLiteral("Нападение на кореша завершено: "));
    m_game.Log(QStringLiteral("Выиграл раз (") + QString::number(wins) + QStringLiteral(" из ")
        + QString::number(attacks) + QLatin1Char(')'));
    m_game.Log(QStringLiteral("Поднял авторитета: ") + QString::number(rating));
    m_game.Log(QStringLiteral("Выпало нычек: ") + QString::number(collect));
}

} // namespace vortak
