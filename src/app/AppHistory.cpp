// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppHistory.h"

#include "app/CommandLine.h"
#include "session/Game.h"
#include "session/HistoryTable.h"
#include "shell/history/HistoryLock.h"
#include "shell/history/HistoryReader.h"
#include "shell/history/HistoryStore.h"
#include "shell/settings/AppPaths.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace vortak
{

// Builds the store beside the session's config file and hands the session a plain pointer to it,
// while the caller receives the ownership.
std::unique_ptr<HistoryStore> openHistory(Game& game)
{
    // The store calls the log function on its worker thread; the log is written on the session's.
    auto store = std::make_unique<HistoryStore>(HistoryStore::pathFor(game.configPath()), [&game](const QString& line) {
        // The line is captured by value because the call runs later, after the worker's reference
        // may be gone. With game as the context object, Qt drops calls still queued when game is
        // destroyed.
        QMetaObject::invokeMethod(
            &game, [&game, line] { game.Log(line); }, Qt::QueuedConnection);
    });
    // Returning the unique_ptr moves only the ownership, so the address given to the session stays
    // valid until the caller destroys the store.
    game.setHistory(store.get());
    return store;
}

int printHistoryStats(int& argc, char** argv, const CommandLine& options)
{
    // The config's place depends on the executable's folder; no platform plug-in is loaded.
    const QCoreApplication app(argc, argv);
    // Must come before configPath() is read below. With --demo the demo's path wins and
    // configOption is ignored.
    AppPaths::setConfigPath(options.demo ? AppPaths::demoConfigPath() : options.configOption);
    const QString configPath = AppPaths::configPath();
    const QString historyPath = HistoryStore::pathFor(configPath);
    const QString shownConfig = QDir::toNativeSeparators(configPath);

    const HistoryReader reader(historyPath);
    // Checked before the accounts, so a file that cannot be read ends with 1 and is not reported
    // as an empty history with 0.
    if (reader.isBusy()) {
        CommandLine::print(stderr,
            QStringLiteral("Историю %1 сейчас не прочитать: её держит другая программа. Повторите, когда она "
                           "закроет файл.\n")
                .arg(QDir::toNativeSeparators(historyPath)));
        return 1;
    }
    // What the file holds is shown all the same; a running program keeps the newer figures meanwhile.
    const QString waiting = history::isHeldByAnotherProgram(historyPath)
        ? QStringLiteral("Файл истории сейчас занят другой программой: более новые записи ждут и появятся, когда "
                         "она его закроет.\n")
        : QString();
    const QStringList accounts = reader.accounts();
    // This comes before the account is checked: with no history at all, even an unknown --account
    // ends with 0.
    if (!QFileInfo::exists(historyPath) || accounts.isEmpty()) {
        CommandLine::print(stdout, QStringLiteral("Истории для %1 ещё нет.\n").arg(shownConfig) + waiting);
        return 0;
    }
    QString account = options.account;
    if (account.isEmpty()) {
        const QString last = ProgramSettings{ConfigFile(configPath)}.lastLogin();
        // The last login counts only if the history knows it; otherwise a sole account is taken.
        // With several left the name stays empty and the next check asks for one.
        account = accounts.contains(last) ? last : accounts.size() == 1 ? accounts.constFirst() : QString();
    }
    if (!accounts.contains(account)) {
        // A name that is not empty can only come from --account here, since the fallback picks
        // from the list.
        const QString asked = account.isEmpty()
            ? QStringLiteral("В истории %1 несколько аккаунтов: укажите "
                             "один через --account.\n")
                  .arg(shownConfig)
            : QStringLiteral("В истории %1 нет аккаунта «%2».\n").arg(shownConfig, account);
        CommandLine::print(
            stderr, asked + QStringLiteral("Аккаунты в истории: ") + accounts.join(QLatin1String(", ")) + u'\n');
        return 2;
    }

    const QDate today = QDate::currentDate();
    // Today counts as one of the days: with days = 7 on the 10th, addDays(-6) gives the 4th, and 4
    // to 10 are seven dates.
    const QDate from = today.addDays(1 - options.days);
    const HistoryTable table = HistoryTable::build(reader.days(account, from, today));
    QString text =
        QStringLiteral("%1, %2 – %3\n")
            .arg(account, from.toString(QStringLiteral("dd.MM.yyyy")), today.toString(QStringLiteral("dd.MM.yyyy")));
    text += table.isEmpty() ? QStringLiteral("За эти дни ничего не записано.\n") : table.text();
    CommandLine::print(stdout, text + waiting);
    return 0;
}

} // namespace vortak
