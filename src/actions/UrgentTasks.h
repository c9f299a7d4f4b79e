// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace vortak
{

class GameContext;
class UrgentTaskActions;

/// The day's urgent tasks ("срочняки"): fetched with getUsersTasks, and every job that is not done
/// yet advanced by its action.
class UrgentTasks final
{
public:
    /// lastFriendId gives the id of the last friend of the list (empty without friends);
    /// configPath is the config.ini whose programmSettings hold the special duel account.
    UrgentTasks(
        GameContext& context, UrgentTaskActions& actions, std::function<QString()> lastFriendId, QString configPath);

    /// LogOn: the detailed run of "Выполнить срочняки" (the list in the log); otherwise the
    /// automatic run, which logs only its end lines.
    void doUserTasks(bool LogOn);
    /// BitBtn6Click "Выполнить срочняки".
    void BitBtn6Click() { doUserTasks(true); }
    /// Two duel challenges; failures are dropped without a word.
    void taskDuel();

    /// The name of a job id in the log; empty for ids without a task.
    static QString taskName(int id);

private:
    void runPasses(bool LogOn);
    void performTask(int id, int missing);

    GameContext& m_context;
    UrgentTaskActions& m_actions;
    std::function<QString()> m_lastFriendId;
    QString m_configPath;
};

} // namespace vortak
