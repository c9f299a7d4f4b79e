// SPDX-License-Identifier: GPL-3.0-or-later
// The Cyrillic ANSI code page of the game's home systems: config.ini and queue files written by the
// Windows program use it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace vortak
{

/// Every byte maps to one character (0x98, unassigned, to U+0098), so decoding never fails.
QString decodeWindows1251(QByteArrayView bytes);
/// Characters that the code page cannot hold become "?", as the system's conversion does.
QByteArray encodeWindows1251(QStringView text);
/// nullopt when the code page cannot hold one of the characters.
std::optional<QByteArray> encodeWindows1251Exactly(QStringView text);

} // namespace vortak
