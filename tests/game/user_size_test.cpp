// The size the user chose, against the sizes that opened patterns bring: a
// speed key stores the new interval with the user's own size and drawing
// mode, and a pattern without a size of its own is placed on the user's size,
// whatever file was opened before it.
#include "game/child_view.h"
#include "game/stored_options.h"
#include "support/test_services.h"
#include "support/view_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <string>

namespace
{
using ::testing::IsEmpty;

// An RLE text of a filled width x height box, without a field size.
std::string FilledBox(int width, int height)
{
    std::string text = "x = " + std::to_string(width) + ", y = " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y)
        text += std::to_string(width) + "o" + (y + 1 < height ? "$" : "!\n");
    return text;
}

constexpr const char* kLwss = "x = 5, y = 4, rule = B3/S23\nbo2bo$o4b$o3bo$4o!\n";

class UserSizeTest : public CViewFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fakes.m_home.isValid());
        CreateView(400, 300, false);
    }

    void Open(const QString& name, const std::string& text)
    {
        const QString path = m_fakes.m_home.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        m_view->Fields().OpenPattern(path);
        ASSERT_THAT(m_fakes.m_prompts.m_warnings, IsEmpty());
    }

    [[nodiscard]] COptions Stored() const { return StoredOptions(m_fakes.Profile()); }
};

TEST_F(UserSizeTest, SpeedKeyAfterAnOpen_StoresTheIntervalWithTheUsersSize)
{
    // A user's own record: 80 x 50 in circles.
    COptions mine;
    mine.m_nWidth = 80;
    mine.m_nHeight = 50;
    WriteStoredOptions(m_fakes.Profile(), mine);
    ASSERT_EQ(Stored().m_nWidth, 80);

    // A pattern too large for it opens on a field of its own, in bitmap mode.
    Open(QStringLiteral("big.rle"), FilledBox(600, 20));
    ASSERT_GT(m_view->Game().Options().m_nWidth, 600);
    ASSERT_TRUE(m_view->Game().Options().m_bDrawAsBitmap);

    m_view->Game().ChangeSpeed(true);
    const COptions stored = Stored();
    EXPECT_EQ(stored.m_nInterval, 200);
    EXPECT_EQ(stored.m_nWidth, 80);
    EXPECT_EQ(stored.m_nHeight, 50);
    EXPECT_FALSE(stored.m_bDrawAsBitmap);
    EXPECT_GT(m_view->Game().Options().m_nWidth, 600) << "the game keeps the pattern's field";

    m_view->Game().ChangeSpeed(false);
    EXPECT_EQ(Stored().m_nInterval, 400);
    EXPECT_EQ(Stored().m_nWidth, 80);
}

TEST_F(UserSizeTest, SpeedKeyWithNoRecordStored_StoresTheDefaultSize)
{
    Open(QStringLiteral("big.rle"), FilledBox(100, 70));
    m_view->Game().ChangeSpeed(true);
    const COptions stored = Stored();
    EXPECT_EQ(stored.m_nInterval, 200);
    EXPECT_EQ(stored.m_nWidth, kDefaultFieldWidth);
    EXPECT_EQ(stored.m_nHeight, kDefaultFieldHeight);
}

TEST_F(UserSizeTest, PatternWithoutASize_GoesOnTheUsersField_NotThePreviousFiles)
{
    Open(QStringLiteral("big.rle"), FilledBox(120, 90));
    ASSERT_EQ(m_view->Game().Playfield().m_nWidth, 140);
    Open(QStringLiteral("lwss.rle"), kLwss);
    EXPECT_EQ(m_view->Game().Playfield().m_nWidth, kDefaultFieldWidth);
    EXPECT_EQ(m_view->Game().Playfield().m_nHeight, kDefaultFieldHeight);

    COptions mine;
    mine.m_nWidth = 30;
    mine.m_nHeight = 20;
    WriteStoredOptions(m_fakes.Profile(), mine);
    Open(QStringLiteral("big2.rle"), FilledBox(120, 90));
    Open(QStringLiteral("lwss2.rle"), kLwss);
    EXPECT_EQ(m_view->Game().Playfield().m_nWidth, 30);
    EXPECT_EQ(m_view->Game().Playfield().m_nHeight, 20);
}
} // namespace
