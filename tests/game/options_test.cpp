// The view's user options loaded from and saved to the profile (kept in a
// temporary file, never the user's settings).
#include "game/child_view.h"
#include "game/game_model.h"
#include "game/stored_options.h"
#include "platform/base/archive.h"
#include "platform/qt/qt_profile.h"
#include "support/options_record.h"
#include "support/test_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <cstring>
#include <ostream>
#include <vector>

namespace
{
using ::testing::ElementsAreArray;

using Bytes = std::vector<BYTE>;

using test_options::kDefaultRecord;

// Returns the plain record as the view writes it, before any scrambling.
Bytes Serialized(CChildView& view)
{
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store, 4096);
    view.SerializeOptions(ar);
    // The archive buffers up to 4096 bytes; until it is closed, the file may not hold the record
    // yet and its length would be wrong.
    ar.Close();
    const auto length = static_cast<std::size_t>(file.GetLength());
    // Detach hands the buffer over to the caller, so the length is taken first and the memory is
    // released here with free, after the copy.
    BYTE* data = file.Detach();
    Bytes out(data, data + length);
    std::free(data);
    return out;
}

// Every view in a test shares the profile of m_fakes, so what one view saves another one can load.
class OptionsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_fakes.m_home.isValid()); }

    // Stores `record` scrambled, as SaveOptions would.
    void Store(Bytes record)
    {
        // Scrambles in place; `record` is a by-value copy, so the caller's bytes stay readable.
        ScrambleBlob(record.data(), static_cast<UINT>(record.size()));
        ASSERT_TRUE(m_fakes.Profile().WriteProfileBinary(
            QStringLiteral("Settings"), QStringLiteral("Useroptions"), record.data(),
            static_cast<UINT>(record.size())));
    }
    // The stored value, unscrambled.
    Bytes Stored()
    {
        std::unique_ptr<BYTE[]> data;
        UINT bytes = 0;
        // A missing value gives an empty vector, which can't match a 28-byte record.
        if (!m_fakes.Profile().GetProfileBinary(QStringLiteral("Settings"),
                                                QStringLiteral("Useroptions"), data, bytes))
            return {};
        Bytes out(data.get(), data.get() + bytes);
        // The same call that scrambles also unscrambles: applied twice, it gives back the original
        // bytes.
        ScrambleBlob(out.data(), bytes);
        return out;
    }
    // A new view for each call, so the result holds only defaults and what the profile supplied,
    // nothing left from an earlier view.
    COptions Loaded()
    {
        CChildView view(nullptr, m_fakes.Services());
        view.LoadOptions();
        return view.Game().Options();
    }

    CTestServices m_fakes;
};

TEST_F(OptionsTest, NoStoredValue_LoadKeepsTheDefaults)
{
    EXPECT_TRUE(Loaded() == COptions());
}

TEST_F(OptionsTest, Defaults_SerializeToTheDocumentedBytes)
{
    CChildView view(nullptr, m_fakes.Services());
    EXPECT_THAT(Serialized(view), ElementsAreArray(kDefaultRecord));
}

TEST_F(OptionsTest, SaveDefaults_StoresTheScrambledRecordUnderSettingsUseroptions)
{
    CChildView view(nullptr, m_fakes.Services());
    view.SaveOptions();
    EXPECT_THAT(Stored(), ElementsAreArray(kDefaultRecord));

    // Reads the settings file without going through the profile class or ScrambleBlob, to see the
    // bytes as they are stored.
    QSettings raw(m_fakes.ProfilePath(), QSettings::IniFormat);
    const QByteArray stored = raw.value(QStringLiteral("Settings/Useroptions")).toByteArray();
    ASSERT_EQ(stored.size(), 28);
    EXPECT_NE(Bytes(stored.begin(), stored.end()), kDefaultRecord) << "stored unscrambled";
}

TEST_F(OptionsTest, SaveThenLoad_RoundTripsThroughTheProfile)
{
    CChildView saved(nullptr, m_fakes.Services());
    // 123 differs from the default width of 60, so a load that did nothing would be noticed.
    saved.Game().Options().m_nWidth = 123;
    saved.Game().Options().m_nStagnationMode = 2;
    saved.Game().Options().m_bDrawGrid = false;
    saved.Game().Options().m_nInterval = 55;
    saved.SaveOptions();
    EXPECT_TRUE(Loaded() == saved.Game().Options());
}

// The rule and topology of new games live beside the record, under their
// own keys: the record stays its 28 bytes, and a missing or unreadable key is
// Conway's Life on a bounded field.
TEST_F(OptionsTest, RuleAndTopologyKeys_NewGamesPlayThem_TheRecordIsUntouched)
{
    CChildView saved(nullptr, m_fakes.Services());
    saved.SaveOptions();
    // Taken before the rule is written, to show that writing the rule leaves these bytes alone.
    const Bytes record = Stored();
    WriteStoredRule(m_fakes.Profile(), {ParseRule("B36/S23").rule, CTopology::Wrapped});
    EXPECT_EQ(Stored(), record);
    QSettings raw(m_fakes.ProfilePath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Settings/Rule")).toString(), QStringLiteral("B36/S23"));
    EXPECT_EQ(raw.value(QStringLiteral("Settings/Topology")).toString(), QStringLiteral("Wrapped"));

    CChildView view(nullptr, m_fakes.Services());
    view.LoadOptions();
    EXPECT_EQ(RuleText(view.Game().NewGameRule().rule), "B36/S23");
    EXPECT_EQ(view.Game().NewGameRule().topology, CTopology::Wrapped);
    EXPECT_TRUE(view.Game().Options() == saved.Game().Options());
    // Loading only sets the rule for games to come; the playfield gets it when NewGame creates
    // one.
    ASSERT_TRUE(view.NewGame());
    EXPECT_EQ(RuleText(view.Game().Playfield().m_rule), "B36/S23");
    EXPECT_EQ(view.Game().Playfield().m_topology, CTopology::Wrapped);

    // B9 asks for nine neighbours where a cell has at most eight, HighLife is a name instead of a
    // rule, and the third text carries a suffix after a valid rule.
    for (const char* unreadable : {"B9/S23", "HighLife", "B3/S23:T10,10", ""})
    {
        ASSERT_TRUE(m_fakes.Profile().WriteProfileString(
            QStringLiteral("Settings"), QStringLiteral("Rule"), QString::fromLatin1(unreadable)));
        // The valid B36/S23 and Wrapped from above are overwritten, so the Conway and Bounded read
        // back must be the fallbacks.
        ASSERT_TRUE(m_fakes.Profile().WriteProfileString(
            QStringLiteral("Settings"), QStringLiteral("Topology"), QStringLiteral("Twisted")));
        const CRuleSetting read = ReadStoredRule(m_fakes.Profile());
        EXPECT_TRUE(read.rule.IsConway()) << unreadable;
        EXPECT_EQ(read.topology, CTopology::Bounded) << unreadable;
    }
}

TEST_F(OptionsTest, StoredRecordOutOfRange_LoadsTheRestAndKeepsThatDefault)
{
    Bytes r = kDefaultRecord;
    // Byte 1 is the low byte of the width; 9 is just under the smallest width accepted, 10.
    r[1] = 9;  // width 9
    r[20] = 3; // x zoom 3
    Store(r);
    const COptions loaded = Loaded();
    // The width falls back to its default of 60, while the zoom, stored further on in the record,
    // still arrives: one refused field does not end the load.
    EXPECT_EQ(loaded.m_nWidth, 60);
    EXPECT_EQ(loaded.m_nXZoom, 3);
}

TEST_F(OptionsTest, StoredTextInsteadOfBinary_KeepsTheDefaults)
{
    QSettings raw(m_fakes.ProfilePath(), QSettings::IniFormat);
    raw.setValue(QStringLiteral("Settings/Useroptions"), QStringLiteral("not a record"));
    // Writes the text out to the file before a view reads the profile.
    raw.sync();
    EXPECT_TRUE(Loaded() == COptions());
}
} // namespace
