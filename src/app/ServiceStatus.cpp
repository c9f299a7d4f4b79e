// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServiceStatus.h"

#include "app/CommandLine.h"
#include "shell/process/SingleInstance.h"
#include "shell/settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace vortak
{

// Prints the status lines that a running service returns for one config file, choosing the path
// first because the query is made for that path.
int printServiceStatus(int& argc, char** argv, const CommandLine& options)
{
    const QCoreApplication app(argc, argv);
    // Demo mode wins over a config path given as an option.
    AppPaths::setConfigPath(options.demo ? AppPaths::demoConfigPath() : options.configOption);
    const QString configPath = AppPaths::configPath();
    const QString shown = QDir::toNativeSeparators(configPath);
    const std::optional<QStringList> lines = SingleInstance::askStatus(configPath);
    // No value means nobody answered; an empty list means a program answered that has no lines to
    // give. Both return 3 but explain themselves differently on stderr.
    if (!lines) {
        CommandLine::print(stderr, QStringLiteral("Служба Vortak для %1 не запущена.\n").arg(shown));
        return 3;
    }
    if (lines->isEmpty()) {
        CommandLine::print(stderr,
            QStringLiteral("Для %1 запущена программа с окном, а не служба: о ней сообщить нечего.\n").arg(shown));
        return 3;
    }
    CommandLine::print(stdout, lines->join(u'\n') + u'\n');
    return 0;
}

} // namespace vortak
