// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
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
    /// The demo account that a new user finds in the demo config.ini.
    static constexpr auto DemoAccount = "Демо";
    static constexpr auto DemoUserId = "100500";
    static constexpr auto DemoKey = "demo-key";

    /// The stand-in server on a free loopback port, or nullptr (said on standard error) when it
    /// cannot listen.
    static std::unique_ptr<sim::SimServer> startServer();
    /// The six servers and the update site of configPath set to the server; the demo account added
    /// when the file has none.
    static void writeConfig(const QString& configPath, const sim::SimServer& server);
};

} // namespace vortak
