// SPDX-License-Identifier: GPL-3.0-or-later
// The update site's two texts: the published version decides the question, the download address
// is opened only when it is a web address.
#include "session/UpdateCheck.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Up to the first newline: version.txt; the rest: download.txt.
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    const QString published = newline < 0 ? input : input.left(newline);
    const QString address = newline < 0 ? QString() : input.mid(newline + 1);

    const QString program = UpdateCheck::GetFileVersion();
    if (UpdateCheck::isOffered(published, program) != (!published.isEmpty() && published != program))
        std::abort();
    if (!UpdateCheck::question(published).contains(published))
        std::abort();
    if (UpdateCheck::isWebAddress(address)) {
        const QString scheme = QUrl(address.trimmed()).scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            std::abort();
    }
    return 0;
}
