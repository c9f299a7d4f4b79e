// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DemoSetup.h"

#include "SimServer.h"
#include "session/Accounts.h"
#include "session/UpdateCheck.h"
#include "shell/settings/ConfigFile.h"
#include "shell/settings/ProgramSettings.h"

#include <QTextStream>

namespace vortak
{

std::unique_ptr<sim::SimServer> DemoSetup::startServer()
{
    auto server = std::make_unique<sim::SimServer>();
    server->enableDemoGame(true);
    server->setRecording(false);
    // The demo's update site publishes this very version: a new user is not asked to update.
    server->setUpdateFiles(UpdateCheck::GetFileVersion(), QString());
    if (!server->start(0)) {
        QTextStream(stderr) << "vortak: демонстрационный сервер игры не может принимать соединения на 127.0.0.1"
                            << Qt::endl;
        return nullptr;
    }
    return server;
}

void DemoSetup::writeConfig(const QString& configPath, const sim::SimServer& server)
{
    ProgramSettings settings{ConfigFile(configPath)};
    // The port is new at every start; the rest of the file is the user's.
    const QString address = server.address();
    for (int number = 1; number <= 6; ++number)
        settings.setValue(ProgramKey::server(number), address);
    settings.setValue(QString::fromLatin1(ProgramKey::UpdateHost), address);

    Accounts accounts(configPath, KeyStorage::SealedOnly);
    const QStringList present = accounts.names();
    for (const Account& demo : ReadyAccounts) {
        const QString name = QString::fromUtf8(demo.name);
        // A demo account the user has kept (perhaps with other settings) stays as it is.
        if (present.contains(name, Qt::CaseInsensitive))
            continue;
        accounts.save(name, QString::fromLatin1(demo.userId), QString::fromLatin1(demo.key));
        if (demo.actions) {
            ConfigFile(configPath)
                .write(name,
                    {{QString::fromLatin1(AccountKey::SaveLoadSettings), QStringLiteral("1")},
                        {QString::fromLatin1(AccountKey::Actions), QString::fromLatin1(demo.actions)}});
        }
    }
    if (accounts.lastLogin().isEmpty())
        accounts.setLastLogin(QString::fromUtf8(DemoAccount));
}

} // namespace vortak
