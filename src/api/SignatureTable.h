// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <utility>

namespace vortak
{

/// A fresh 32-character signature over "0"-"9" and "a"-"e". Thread-safe.
QString SigGen();

/// The per-run signatures of the 23 known methods, drawn once and never refilled.
class SignatureTable final
{
public:
    static constexpr int Size = 23;

    void generateSig();
    /// The method's signature, or the empty text for a name without an entry (exact, case-sensitive).
    QString getSig(const QString& method) const;

private:
    std::array<std::pair<QString, QString>, Size> m_entries;
};

} // namespace vortak
