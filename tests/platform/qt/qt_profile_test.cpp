// The profile's values in a settings file of the test's own, and where the
// program's own profile lives.
#include "platform/qt/qt_profile.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <vector>

namespace
{

// Checks that CProfile returns integers, bytes and text as they were written, and that a missing
// value or one of the wrong kind gives the default or nothing. Each test built on this fixture
// gets a new temporary folder, so no value carries over from one to the next. The location test at
// the end does without the fixture and inspects the default-constructed profile without writing to
// it.
class ProfileTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    [[nodiscard]] QString IniPath() const { return m_home.filePath(QStringLiteral("profile.ini")); }

    QTemporaryDir m_home;
};

TEST_F(ProfileTest, ProfileInt_ReadsBackWhatWasWrittenAndDefaultsWhenMissing)
{
    const CProfile profile(IniPath());
    // Nothing has been written yet, so the default 3 comes back. The value written next is 4, so
    // that a later 4 can't be mistaken for the default.
    EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("View"), 3), 3);
    ASSERT_TRUE(profile.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("View"), 4));
    EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("View"), 3), 4);
    // The same key in another section is a separate value and still gives the default.
    EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Other"), QStringLiteral("View"), 3), 3);
}

TEST_F(ProfileTest, ProfileBinary_ReadsBackTheBytes_MissingOrTextGivesNothing)
{
    const CProfile profile(IniPath());
    // Zero bytes at the start and in the middle show that the length is kept and the data isn't
    // cut off as a C string would be.
    const std::vector<BYTE> bytes = {0x00, 0xFF, 0x10, 0x00, 0x7F};
    ASSERT_TRUE(profile.WriteProfileBinary(QStringLiteral("Settings"), QStringLiteral("Blob"),
                                           bytes.data(), UINT(bytes.size())));
    std::unique_ptr<BYTE[]> data;
    UINT size = 0;
    ASSERT_TRUE(
        profile.GetProfileBinary(QStringLiteral("Settings"), QStringLiteral("Blob"), data, size));
    EXPECT_EQ(std::vector<BYTE>(data.get(), data.get() + size), bytes);

    // The pointer still holds the five bytes read above, so the null check below proves that a
    // failed read clears it.
    EXPECT_FALSE(profile.GetProfileBinary(QStringLiteral("Settings"), QStringLiteral("Missing"),
                                          data, size));
    EXPECT_EQ(data, nullptr);
    {
        // The inner scope matters: QSettings writes its pending changes when destroyed, so the
        // text is in the file before the profile looks for it.
        QSettings raw(IniPath(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("Settings/Text"), QStringLiteral("not binary"));
    }
    EXPECT_FALSE(
        profile.GetProfileBinary(QStringLiteral("Settings"), QStringLiteral("Text"), data, size));
    EXPECT_EQ(data, nullptr);
}

TEST_F(ProfileTest, ProfileString_ReadsBackTheText_ABinaryValueGivesTheDefault)
{
    const CProfile profile(IniPath());
    const QString section = QStringLiteral("Settings");
    EXPECT_EQ(profile.GetProfileString(section, QStringLiteral("LastFolder"), QStringLiteral("-")),
              QStringLiteral("-"));
    // Commas, spaces and non-Latin letters survive the INI file.
    const QString folder = QStringLiteral("/home/m\u00e4rta/Life, patterns");
    ASSERT_TRUE(profile.WriteProfileString(section, QStringLiteral("LastFolder"), folder));
    EXPECT_EQ(profile.GetProfileString(section, QStringLiteral("LastFolder")), folder);
    const BYTE bytes[] = {1, 2};
    ASSERT_TRUE(profile.WriteProfileBinary(section, QStringLiteral("Blob"), bytes, 2));
    EXPECT_TRUE(profile.GetProfileString(section, QStringLiteral("Blob")).isEmpty());
}

TEST(ProfileLocation, WithoutOverride_IsVandrelBrimoraInTheSettingsHome)
{
    const auto settings = CProfile().Settings();
    EXPECT_EQ(settings->organizationName(), QStringLiteral("Vandrel"));
    EXPECT_EQ(settings->applicationName(), QStringLiteral("Brimora"));
    // Only the end of the path is compared, since the folder before it depends on the user's
    // settings home.
    EXPECT_TRUE(settings->fileName().endsWith(QStringLiteral("/Vandrel/Brimora.conf")))
        << settings->fileName().toStdString();
}

} // namespace
