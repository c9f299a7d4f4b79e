// SPDX-License-Identifier: GPL-3.0-or-later
// How config.ini's section and key names match: full Unicode case folding, as ICU's default
// folding does it, from Qt's simple folding and a short table of the letters that fold into several.
#pragma once

#include <QStringView>

#include <cstddef>

namespace vortak
{

/// True when the names fold to the same text under full case folding ("Ёжик" and "ёЖИК",
/// "STRASSE" and "straße", letters beyond the BMP too).
bool sameName(QStringView left, QStringView right);

/// A hash of the name's full case folding: equal for any two names that sameName matches.
size_t foldedHash(QStringView name);

} // namespace vortak
