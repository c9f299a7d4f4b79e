// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <memory>

namespace vortak
{

namespace sim
{
class SimServer;
}

/// --demo: the built-in stand-in game server and the demo config.ini that points at it.
struct DemoSetup
{
    /// The demo account that a new user finds in the demo config.ini, chosen for the login.
    static constexpr auto DemoAccount = "Демо";
    static constexpr auto DemoUserId = "100500";
    static constexpr auto DemoKey = "demo-key";

    struct Account
    {
        const char* name; // UTF-8
        const char* userId;
        const char* key;
        /// The stored marks and auto-execution switch (the config's "actions"), loaded at the login;
        /// nullptr for an account that stores no settings.
        const char* actions;
    };
    /// Every ready account of the demo config.ini, the one above first: each its own player on the
    /// stand-in server, so that --all-accounts has several to play. The window's demo account starts
    /// bare, as a new user's does; the other two have the routine actions marked (all but the urgent
    /// tasks, which would start friend runs by themselves), one with auto-execution already on, one
    /// with it off for the user to switch on.
    static constexpr std::array<Account, 3> ReadyAccounts = {{
        {DemoAccount, DemoUserId, DemoKey, nullptr},
        {"Кореш", "100501", "demo-key-2", "1111100"},
        {"Барыга", "100502", "demo-key-3", "1111101"},
    }};

    /// The stand-in server on a free loopback port, or nullptr (said on standard error) when it
    /// cannot listen.
    static std::unique_ptr<sim::SimServer> startServer();
    /// The six servers and the update site of configPath set to the server; each demo account that
    /// the file has none of by its name added (with its stored settings, when it has any), and the
    /// first made the last login when none is.
    static void writeConfig(const QString& configPath, const sim::SimServer& server);
};

} // namespace vortak
