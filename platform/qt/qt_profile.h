// The application profile: the program's persisted settings, kept in
// QSettings under organisation "Vandrel" and application "Brimora" (on Linux
// ~/.config/Vandrel/Brimora.conf, on Windows the registry key
// HKEY_CURRENT_USER\Software\Vandrel\Brimora). Values live in sections
// (QSettings groups); the program uses "Settings" with the binary value
// "Useroptions", the integer "View" and the string "LastFolder" (where the
// file dialogs start).
//
// A CProfile names where the settings live: the program's own place, or an
// INI file that a test hands to the view and the frame. Every access opens
// the settings through Settings(), the one place that decides. The Get and
// Write functions read and write only while the settings files are regular
// files (or absent): with a FIFO, a device or a folder in their place, reads
// give the defaults and writes fail, rather than block or read without end.
#pragma once

#include "platform/base/archive.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

inline constexpr const char* kProfileOrganization = "Vandrel";
inline constexpr const char* kProfileApplication = "Brimora";
inline constexpr const char* kProfileSection = "Settings";

class CProfile
{
public:
    // The program's own profile.
    CProfile() = default;
    // The profile kept in the INI file at `iniPath` (tests).
    explicit CProfile(QString iniPath) : m_strIniPath(std::move(iniPath)) {}

    // The settings store of this profile.
    [[nodiscard]] std::unique_ptr<QSettings> Settings() const;
    // Where the store lives, for people to read: the file's path (on Windows
    // the registry key).
    [[nodiscard]] QString Location() const;

    // Reads the binary value `entry` of `section`. On success `data` holds a
    // new block of `bytes` bytes (possibly 0) and the result is true; when the
    // value is missing or is not binary the result is false and `data` is
    // null.
    [[nodiscard]] bool GetProfileBinary(const QString& section, const QString& entry,
                                        std::unique_ptr<BYTE[]>& data, UINT& bytes) const;
    // Writes `bytes` bytes from `data` as the binary value `entry` of
    // `section`; false when the store could not be written.
    bool WriteProfileBinary(const QString& section, const QString& entry, const BYTE* data,
                            UINT bytes) const;

    // The integer value `entry` of `section`, or `defaultValue` when it is
    // missing, not an integer, or outside the int range.
    [[nodiscard]] int GetProfileInt(const QString& section, const QString& entry,
                                    int defaultValue) const;
    // Writes `value` as the integer `entry` of `section`; false when the store
    // could not be written.
    bool WriteProfileInt(const QString& section, const QString& entry, int value) const;

    // The string value `entry` of `section`, or `defaultValue` when it is
    // missing or not a string.
    [[nodiscard]] QString GetProfileString(const QString& section, const QString& entry,
                                           const QString& defaultValue = QString()) const;
    // Writes `value` as the string `entry` of `section`; false when the store
    // could not be written.
    bool WriteProfileString(const QString& section, const QString& entry,
                            const QString& value) const;

private:
    // The value `entry` of `section`, invalid when it is missing or when a
    // settings file is not a regular file (see the .cpp).
    [[nodiscard]] QVariant ReadValue(const QString& section, const QString& entry) const;
    // Writes `value` as `entry` of `section`; false when a settings file is
    // not a regular file or the store could not be written.
    bool WriteValue(const QString& section, const QString& entry, const QVariant& value) const;

    std::optional<QString> m_strIniPath;
};
