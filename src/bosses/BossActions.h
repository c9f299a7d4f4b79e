// SPDX-License-Identifier: GPL-3.0-or-later
// Hits, weapons, buffs and keys: the requests, the questions' texts and the reports.
#pragma once

#include <QString>
#include <optional>

namespace vortak
{

class GameContext;

inline constexpr int HitButtonCount = 4;
inline constexpr int WeaponCount = 3;
inline constexpr int BuffCount = 7;
inline constexpr int StashPosition = 6; ///< "Заныканый шмот" in the buff selector
inline constexpr int AmountMin = 1;     ///< the range the amount box's arrows keep to
inline constexpr int AmountMax = 1000000;

class BossActions final
{
public:
    explicit BossActions(GameContext& context);

    /// Spell id of hit button 1..4.
    static int hitSpellId(int hitNumber);
    /// Spell id of the weapon at selector position 0..2: the weapons are spells 4 to 6.
    static int weaponSpellId(int position);
    static QString hitCaption(int hitNumber);

    /// hitBoss: one hit on the current boss (0 when none is on show) and its log line.
    /// True when the game took the hit.
    bool hitBoss(int currentBossId, const QString& spellId, const QString& amount);

    static QString weaponName(int position); ///< 0..2
    static int weaponPrice(int position);
    static QString useWeaponQuestion(const QString& amountText, int position);
    /// nullopt when the amount is not a whole number: there is no price to ask about, and buyWeapon
    /// refuses it.
    static std::optional<QString> buyWeaponQuestion(const QString& amountText, int position);
    /// buySpell and its log line; true when bought (the caller then refreshes the information).
    /// Throws ParseError, before any request, when the amount is not a whole number.
    bool buyWeapon(int position, const QString& amountText);
    /// The amount box's arrows: amountText plus delta within AmountMin..AmountMax; AmountMin when
    /// the box holds no number.
    static int stepAmount(const QString& amountText, int delta);

    static QString buffName(int position);  ///< 0..6
    static QString buffPrice(int position); ///< 0..5
    /// useBuff and its log line (or none, for answers the game gives no line for).
    void activateBuff(int position);
    /// Every buff but the stash, which the game never sells.
    static bool buffForSale(int position);
    static QString buyBuffQuestion(int position); ///< 0..5
    /// buyFlask and its log line; true when bought. The stash is refused with
    /// "Нельзя купить шмот" and no request.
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
