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

    // What was read can always be written back, in its own encoding.
    const std::optional<QByteArray> written = document.toBytes();
    if (!written)
        std::abort();
    const IniDocument reread = IniDocument::fromBytes(*written);
    if (reread.sections() != sections)
        std::abort();
    for (const QString& section : sections) {
        for (const QString& key : ProbeKeys) {
            if (reread.value(section, key, QStringLiteral("\x01"))
                != document.value(section, key, QStringLiteral("\x01")))
                std::abort();
        }
    }

    // The copy before a rewrite: a replacement that changes nothing keeps every byte; one that changes
    // every key's value reads back with that value everywhere and nothing else changed.
    const QString auth = QStringLiteral("auth");
    if (IniDocument::replaceValues(bytes, auth, [](const QString&, const QString&) { return std::nullopt; }) != bytes)
        std::abort();
    const IniDocument replaced = IniDocument::fromBytes(
        IniDocument::replaceValues(bytes, auth, [](const QString&, const QString&) { return QStringLiteral("v"); }));
    if (replaced.sections() != sections)
        std::abort();
    for (const QString& section : sections) {
        for (const QString& key : ProbeKeys) {
            const QString before = document.value(section, key, QStringLiteral("\x01"));
            const QString after = replaced.value(section, key, QStringLiteral("\x01"));
            if (key == auth ? (after != (before == QStringLiteral("\x01") ? before : QStringLiteral("v")))
                            : after != before)
                std::abort();
        }
    }

    if (!sections.isEmpty()) {
        document.setValue(sections.constFirst(), QStringLiteral("auth"), QStringLiteral("v"));
        document.removeSection(sections.constLast());
        if (const std::optional<QByteArray> edited = document.toBytes())
            (void)IniDocument::fromBytes(*edited).sections();
        else
            std::abort(); // an ASCII value fits every encoding
    }
    return 0;
}
