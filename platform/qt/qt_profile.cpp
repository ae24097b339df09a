#include "platform/qt/qt_profile.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace
{
bool Written(QSettings& settings)
{
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// Whether every file the settings read is a regular file or absent. QSettings
// opens them blocking: a FIFO in their place would hang the start before any
// window appears, a device would be read without end. Anything else means the
// defaults, and nothing is written.
bool FilesAreRegular(const std::optional<QString>& iniPath)
{
    QStringList files;
    if (iniPath)
    {
        files << *iniPath;
    }
    else
    {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        // The program's file and the organisation's, in the user's folder and
        // in each system folder, as QSettings reads them.
        const QString organization = QString::fromLatin1(kProfileOrganization);
        const QString application = QString::fromLatin1(kProfileApplication);
        for (const QString& folder :
             QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        {
            files << folder + QLatin1Char('/') + organization + QLatin1Char('/') + application +
                         QStringLiteral(".conf")
                  << folder + QLatin1Char('/') + organization + QStringLiteral(".conf");
        }
#endif
    }
    for (const QString& file : files)
    {
        struct stat info = {};
        if (::stat(QFile::encodeName(file).constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return false;
    }
    return true;
}
} // namespace

std::unique_ptr<QSettings> CProfile::Settings() const
{
    if (m_strIniPath)
        return std::make_unique<QSettings>(*m_strIniPath, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kProfileOrganization),
                                       QString::fromLatin1(kProfileApplication));
}

QString CProfile::Location() const
{
    return Settings()->fileName();
}

QVariant CProfile::ReadValue(const QString& section, const QString& entry) const
{
    if (!FilesAreRegular(m_strIniPath))
        return {};
    const auto settings = Settings();
    settings->beginGroup(section);
    return settings->value(entry);
}

bool CProfile::WriteValue(const QString& section, const QString& entry, const QVariant& value) const
{
    if (!FilesAreRegular(m_strIniPath))
        return false;
    const auto settings = Settings();
    settings->beginGroup(section);
    settings->setValue(entry, value);
    settings->endGroup();
    return Written(*settings);
}

bool CProfile::GetProfileBinary(const QString& section, const QString& entry,
                                std::unique_ptr<BYTE[]>& data, UINT& bytes) const
{
    data.reset();
    bytes = 0;
    const QVariant value = ReadValue(section, entry);
    // A hand-edited text value is not a record: treat it like a missing one.
    if (value.typeId() != QMetaType::QByteArray)
        return false;
    const QByteArray block = value.toByteArray();
    data = std::make_unique<BYTE[]>(static_cast<std::size_t>(block.size()));
    if (!block.isEmpty())
        std::memcpy(data.get(), block.constData(), static_cast<std::size_t>(block.size()));
    bytes = static_cast<UINT>(block.size());
    return true;
}

bool CProfile::WriteProfileBinary(const QString& section, const QString& entry, const BYTE* data,
                                  UINT bytes) const
{
    return WriteValue(
        section, entry,
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(bytes)));
}

int CProfile::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const
{
    const QVariant value = ReadValue(section, entry);
    if (!value.isValid())
        return defaultValue;
    // Converted wide: toInt would wrap a value beyond the int range.
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(n);
}

bool CProfile::WriteProfileInt(const QString& section, const QString& entry, int value) const
{
    return WriteValue(section, entry, value);
}

QString CProfile::GetProfileString(const QString& section, const QString& entry,
                                   const QString& defaultValue) const
{
    const QVariant value = ReadValue(section, entry);
    // A value of another kind (a hand-edited list, a record) is not a name.
    if (value.typeId() != QMetaType::QString)
        return defaultValue;
    return value.toString();
}

bool CProfile::WriteProfileString(const QString& section, const QString& entry,
                                  const QString& value) const
{
    return WriteValue(section, entry, value);
}
