// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoPlayer.h"

namespace vortak::sim
{

// Builds the tagged replies, looks up form fields and supplies repeatable pseudo-random numbers
// for the rest of the demo game.
QString demoTag(QLatin1StringView name, qint64 value)
{
    return demoTag(name, QString::number(value));
}

QString demoTag(QLatin1StringView name, const QString& value)
{
    return u'<' + name + u'>' + value + u"</" + name + u'>';
}

QString demoField(const FormFields& fields, QLatin1StringView name)
{
    for (const auto& [key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

// Arithmetic wraps modulo 2^64 by design. The inputs are weighted differently, so swapping them
// generally changes the result.
quint64 demoMix(quint64 a, quint64 b)
{
    // splitmix64 over both inputs
    quint64 z = a * 0x9E3779B97F4A7C15ULL + b + 0x632BE59BD9B4E019ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace vortak::sim
