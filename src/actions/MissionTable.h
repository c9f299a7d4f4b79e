// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>

namespace vortak
{

/// The steps of one mission as the getCityInfo reply gives them, still as texts: a walked mission
/// converts them, and an empty or foreign count is that tick's failure.
struct MissionSteps
{
    QString completed; ///< completeTick
    QString total;     ///< allTick
};

/// Missions 1 to 7 are the day missions, 8 to 14 the night ones; entry n - 1 is action_id n.
constexpr int MissionCount = 14;
using MissionTable = std::array<MissionSteps, MissionCount>;

/// The mission table of a getCityInfo reply: the mission blocks in reply order, each taken from the
/// text after the previous "</mission>". Entries without a block hold two empty texts.
MissionTable missionTable(const QString& cityInfo);

} // namespace vortak
