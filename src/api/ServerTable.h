// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>

namespace vortak
{

/// The six game server addresses (host or host:port) and the Referer that every game request sends.
struct ServerTable
{
    std::array<QString, 6> servers;
    QString referer;

    /// Address of server 1..6; the empty text outside that range.
    QString address(int serverNumber) const;
};

} // namespace vortak
