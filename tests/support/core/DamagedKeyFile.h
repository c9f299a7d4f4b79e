// SPDX-License-Identifier: GPL-3.0-or-later
// A key file too short to be a key, the one the sealed form uses while this lives.
#pragma once

#include "shell/secrets/SealedStore.h"

#include <QFile>
#include <QTemporaryDir>

namespace vortak::test
{

class DamagedKeyFile final
{
public:
    /// restoreTo: the key file the test used before (empty: the default one).
    explicit DamagedKeyFile(QString restoreTo = {})
        : m_restoreTo(std::move(restoreTo))
    {
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write("short");
        SealedStore::setKeyFileForTesting(path());
    }
    ~DamagedKeyFile() { SealedStore::setKeyFileForTesting(m_restoreTo); }
    DamagedKeyFile(const DamagedKeyFile&) = delete;
    DamagedKeyFile& operator=(const DamagedKeyFile&) = delete;

    QString path() const { return m_dir.filePath(QStringLiteral("auth.key")); }

private:
    QTemporaryDir m_dir;
    QString m_restoreTo;
};

} // namespace vortak::test
