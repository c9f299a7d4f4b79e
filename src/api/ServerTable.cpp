// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/ServerTable.h"

namespace vortak
{

// Maps 1-based server numbers onto the zero-based array: 1 reads index 0, 6 reads index 5.
QString ServerTable::address(int serverNumber) const
{
    if (serverNumber < 1 || serverNumber > static_cast<int>(servers.size()))
        return {};
    return servers[static_cast<size_t>(serverNumber - 1)];
}

} // namespace vortak
