// The profile's values in a settings file of the test's own, and where the
// program's own profile lives.
#include "platform/qt/qt_profile.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <vector>

namespace
{

class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        SetProfileFileForTesting(m_home.filePath(QStringLiteral("profile.ini")));
    }
    void TearDown() override { SetProfileFileForTesting(std::nullopt); }

    QTemporaryDir m_home;
};

TEST_F(ProfileTest, ProfileInt_ReadsBackWhatWasWrittenAndDefaultsWhenMissing)
{
    EXPECT_EQ(GetProfileInt(QStringLiteral("Settings"), QStringLiteral("View"), 3), 3);
    ASSERT_TRUE(WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("View"), 4));
    EXPECT_EQ(GetProfileInt(QStringLiteral("Settings"), QStringLiteral("View"), 3), 4);
    EXPECT_EQ(GetProfileInt(QStringLiteral("Other"), QStringLiteral("View"), 3), 3);
}

TEST_F(ProfileTest, ProfileBinary_ReadsBackTheBytes_MissingOrTextGivesNothing)
{
    const std::vector<BYTE> bytes = {0x00, 0xFF, 0x10, 0x00, 0x7F};
    ASSERT_TRUE(WriteProfileBinary(QStringLiteral("Settings"), QStringLiteral("Blob"), bytes.data(),
                                   UINT(bytes.size())));
    std::unique_ptr<BYTE[]> data;
    UINT size = 0;
    ASSERT_TRUE(GetProfileBinary(QStringLiteral("Settings"), QStringLiteral("Blob"), data, size));
    EXPECT_EQ(std::vector<BYTE>(data.get(), data.get() + size), bytes);

    EXPECT_FALSE(
        GetProfileBinary(QStringLiteral("Settings"), QStringLiteral("Missing"), data, size));
    EXPECT_EQ(data, nullptr);
    {
        QSettings raw(m_home.filePath(QStringLiteral("profile.ini")), QSettings::IniFormat);
        raw.setValue(QStringLiteral("Settings/Text"), QStringLiteral("not binary"));
    }
    EXPECT_FALSE(GetProfileBinary(QStringLiteral("Settings"), QStringLiteral("Text"), data, size));
    EXPECT_EQ(data, nullptr);
}

TEST(ProfileLocation, WithoutOverride_IsVandrelBrimoraInTheSettingsHome)
{
    SetProfileFileForTesting(std::nullopt);
    const auto settings = ProfileSettings();
    EXPECT_EQ(settings->organizationName(), QStringLiteral("Vandrel"));
    EXPECT_EQ(settings->applicationName(), QStringLiteral("Brimora"));
    EXPECT_TRUE(settings->fileName().endsWith(QStringLiteral("/Vandrel/Brimora.conf")))
        << settings->fileName().toStdString();
}

} // namespace
