// SPDX-License-Identifier: GPL-3.0-or-later
// Hits, weapons, buffs and keys: the requests, the questions' texts and the reports.
#pragma once

#include <QString>
#include <optional>

namespace vortak
{

class GameContext;

inline constexpr int HitButtonCount = 4;
inline constexpr int StashPosition = 6; ///< "Заныканый шмот" in the buff selector

class BossActions final
{
public:
    explicit BossActions(GameContext& context);

    /// Spell id of hit button 1..4.
    static int hitSpellId(int hitNumber);
    static QString hitCaption(int hitNumber);

    /// hitBoss: one hit on the current boss (0 when none is on show) and its log line.
    void hitBoss(int currentBossId, const QString& spellId, const QString& amount);

    static QString weaponName(int position); ///< 0..2
    static int weaponPrice(int position);
    static QString useWeaponQuestion(const QString& amountText, int position);
    /// Throws ParseError when the amount is not a whole number.
    static QString buyWeaponQuestion(const QString& amountText, int position);
    /// buySpell and its log line; true when bought (the caller then refreshes the information).
    bool buyWeapon(int position, const QString& amountText);

    static QString buffName(int position);  ///< 0..6
    static QString buffPrice(int position); ///< 0..5
    /// useBuff and its log line (or none, for answers the game gives no line for).
    void activateBuff(int position);
    static QString buyBuffQuestion(int position);
    /// buyFlask and its log line; true when bought.
    bool buyBuff(int position);

    /// The question asked before buying that key, if it needs one.
    static std::optional<QString> keyQuestion(int keyId);
    /// buyKey and its log line; true when bought (the caller then refreshes panel and inventory).
    /// Throws ParseError for a key id outside 1..16.
    bool buyKey(int keyId);

private:
    GameContext& m_context;
};

} // namespace vortak
