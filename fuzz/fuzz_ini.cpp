// SPDX-License-Identifier: GPL-3.0-or-later
// config.ini reader: any bytes must parse, and what it writes must read back the same.
#include "shell/settings/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vortak;

namespace
{

// Parses the input bytes, writes the document out, parses that again and aborts, which the fuzzer
// records as a crash, if the section list or a probed value differs. A document with sections is
// then edited and parsed once more, where only getting through counts.
const QStringList ProbeKeys{QStringLiteral("id"), QStringLiteral("auth"), QStringLiteral("actions"),
    QStringLiteral("load"), QStringLiteral("lastLogin")};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniDocument document = IniDocument::fromBytes(bytes);
    const QStringList sections = document.sections();

    const IniDocument reread = IniDocument::fromBytes(document.toBytes());
    if (reread.sections() != sections)
        std::abort();
    for (const QString& section : sections) {
        for (const QString& key : ProbeKeys) {
            // The "\x01" default tells a missing key from an empty value, so losing an empty entry
            // on writing still shows.
            if (reread.value(section, key, QStringLiteral("\x01"))
                != document.value(section, key, QStringLiteral("\x01")))
                std::abort();
        }
    }

    // constFirst and constLast need a non-empty list. With one section both name the same one.
    if (!sections.isEmpty()) {
        document.setValue(sections.constFirst(), QStringLiteral("auth"), QStringLiteral("v"));
        document.removeSection(sections.constLast());
        (void)IniDocument::fromBytes(document.toBytes()).sections();
    }
    return 0;
}
