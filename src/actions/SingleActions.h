// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vortak
{

class GameContext;
class InfoLabels;
struct DailyFlags;

/// The one-shot routine actions of "Действия". Each is a short fixed exchange whose reply tags
/// choose the log line; each reports its own failures and never throws. A click runs an action
/// whatever its daily flag says; the action clears the flag when the game says it is used up.
class SingleActions final
{
public:
    SingleActions(GameContext& context, InfoLabels& labels);

    /// "Собрать сиги": office, then office with getidea unless the yard is empty or the day's
    /// limit is reached.
    void collectCigarettes();
    /// "Собрать прибыль": the profit countdown, and the collection when the profit is ready.
    void collectProfit();
    /// "Украсть туалетку".
    void stealToiletPaper();
    /// "Побриться".
    void shave();
    /// "Карты бесплатно": cardGameInit, then a game when the free one is still open.
    void playCardsFree();
    /// "Платно": cardGameBuy, then a game when it was bought.
    void playCardsPaid();

private:
    DailyFlags& flags() const;
    /// cardGamePlay and cardGameFinish back to back; true when the game was finished.
    bool playAndFinish();

    GameContext& m_context;
    InfoLabels& m_labels;
};

} // namespace vortak
