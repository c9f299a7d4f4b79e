// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace vortak
{

class Game;

/// A switched-on timer of an account and when it next fires.
struct TimerStatus
{
    QString name; ///< the switch's caption: "Автовыполнение", "Автопрохождение", "Атаковать"
    QDateTime nextRun; ///< invalid when not known
};

/// A friend run under way.
struct FriendRunStatus
{
    QString kind;    ///< "strength", "presents", "achievements", "attack"
    QString caption; ///< as the window shows the run
    int done = 0;
    int total = 0;
};

/// A look at one account of the service: what --status prints and the control page serves.
struct AccountStatus
{
    QString name; ///< the account's section name in config.ini
    bool loggedIn = false;
    QString loginFailure;                 ///< the last login failure as logged; empty when none
    QList<QPair<QString, QString>> panel; ///< "Основная информация": caption -> value, panel order
    QList<TimerStatus> timers;            ///< the switched-on timers only
    int queueLength = 0;                  ///< boss queue lines
    QList<FriendRunStatus> friendRuns;    ///< runs under way only
};

/// The account's look now: the panel as the last refresh left it, the timers' next runs by the
/// clock (Clock::instance).
AccountStatus accountStatus(const QString& name, const Game& game, const QString& loginFailure, bool loggedIn);
/// One Russian line for --status.
QString statusLine(const AccountStatus& status);

} // namespace vortak
