// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "friends/FriendAttackDisplay.h"
#include "game/DisplayBinding.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace vortak
{

class SessionContext;
class beatFriend;

/// The decisions of the attack window: the friend id box's two states, the count, "На все папиросы",
/// start and stop of the beatFriend run, its statistics, and the friends list.
class FriendAttack final
{
public:
    explicit FriendAttack(SessionContext& game);

    /// The attack window, whose entries the attack reads while the binding lives; without one the
    /// attack has no friend, no count and asks nothing, so nothing starts.
    [[nodiscard]] DisplayBinding<FriendAttackDisplay> bindDisplay(FriendAttackDisplay& view);
    ~FriendAttack();
    FriendAttack(const FriendAttack&) = delete;
    FriendAttack& operator=(const FriendAttack&) = delete;

    static constexpr int Price = 50; ///< cigarettes per attack

    bool friendIdPlaceholder() const { return m_placeholder; }
    bool running() const;
    const AttackStatistics& statistics() const { return m_statistics; }
    /// The current run's attacks so far and the count it was started with.
    int runDone() const { return m_runDone; }
    int runTotal() const { return m_runTotal; }

    void Edit1Enter();
    void Edit2Exit();
    void CheckBox1Click(bool checked);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ListBox1Click(const QString& line);
    /// The profile address of the line's friend, or the empty text.
    QString ListBox1DblClick(const QString& line) const;

    // The run's synchronised steps (user-interface thread).
    struct Outcome
    {
        bool win = false;
        std::optional<int> rating;
        int items = 0;
    };
    /// The reading of a challengeToDuel reply.
    static Outcome outcomeOf(const QString& reply);
    void countAttack(const Outcome& outcome, int runWins);
    /// The run's end step: the summary lines; the controls return to idle when run is still the
    /// window's current run (a stopped run has returned them already).
    void runEnded(const beatFriend* run, int wins, int attacks, qint64 rating, int collect);
    SessionContext& game() { return m_game; }
    FriendAttackDisplay& view();

private:
    void stop();
    void showIdle();
    static QString friendIdOf(const QString& line);

    SessionContext& m_game;
    FriendAttackDisplay* m_view = nullptr;
    bool m_placeholder = true;
    AttackStatistics m_statistics;
    int m_runDone = 0;
    int m_runTotal = 0;
    QPointer<beatFriend> m_current;
    QList<QPointer<beatFriend>> m_runs;
};

} // namespace vortak
