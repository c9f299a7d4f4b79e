// SPDX-License-Identifier: GPL-3.0-or-later
#include "api/SignatureTable.h"

#include <chrono>
#include <mutex>
#include <random>

namespace vortak
{

namespace
{

// The 23 methods that carry a signature of their own, in the order they are filled and compared.
// "getAllBuildingRewards(Info)" is spelled without the "s" on purpose: the requests that the game
// actually receives say "Buildings" and so go out with an empty signature.
constexpr std::array<const char*, SignatureTable::Size> MethodNames = {
    "buyFlask",
    "buyKey",
    "buySpell",
    "cardGameBuy",
    "cardGameFinish",
    "cardGameInit",
    "cardGamePlay",
    "collectToiletPaper",
    "doCityAction",
    "getAllBuildingRewards",
    "getAllBuildingRewardsInfo",
    "getBoss",
    "getCityInfo",
    "getFriendRatings",
    "getInfo",
    "getUsersTasks",
    "hitBoss",
    "office",
    "shaveBeard",
    "shop",
    "startBattle",
    "useAllPresents",
    "useBuff",
};

// One generator for the whole run, seeded from the clock on first use; the friend workers draw
// from their own threads, hence the lock.
struct SignatureRandom
{
    std::mutex mutex;
    std::mt19937 engine{
        static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count())};
};

SignatureRandom& signatureRandom()
{
    static SignatureRandom random;
    return random;
}

} // namespace

QString SigGen()
{
    // 15 characters, not 16: "f" never occurs in a signature.
    static constexpr char Digits[] = "0123456789abcdef";
    std::uniform_int_distribution<int> draw(0, 14);
    QString sig;
    sig.reserve(32);
    SignatureRandom& random = signatureRandom();
    const std::lock_guard lock(random.mutex);
    for (int i = 0; i < 32; ++i)
        sig.append(QLatin1Char(Digits[draw(random.engine)]));
    return sig;
}

void SignatureTable::generateSig()
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i] = {QString::fromLatin1(MethodNames[i]), SigGen()};
}

QString SignatureTable::getSig(const QString& method) const
{
    for (const auto& [name, sig] : m_entries) {
        if (!name.isEmpty() && name == method)
            return sig;
    }
    return {};
}

} // namespace vortak
