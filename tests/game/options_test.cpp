// The user options: the 28-byte record, its scrambling, and loading and saving
// through the profile (kept in a temporary file, never the user's settings).
#include "game/child_view.h"
#include "platform/base/archive.h"
#include "platform/qt/qt_profile.h"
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

// The defaults as the record holds them, before scrambling.
const Bytes kDefaultRecord = {0x01, 0x3C, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01,
                              0x00, 0x01, 0x06, 0x00, 0x00, 0x00, 0x90, 0x01, 0x00, 0x00,
                              0x02, 0x01, 0x01, 0xF4, 0x01, 0x00, 0x00, 0x00};

// Record offsets of the fields.
constexpr int kOffWidth = 1;
constexpr int kOffHeight = 5;
constexpr int kOffDensity = 9;
constexpr int kOffStagnation = 10;
constexpr int kOffRadius = 12;
constexpr int kOffInterval = 16;
constexpr int kOffXZoom = 20;
constexpr int kOffDelay = 23;
constexpr int kOffBitmap = 27;

void PutInt(Bytes& record, int offset, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        record[static_cast<std::size_t>(offset + i)] = static_cast<BYTE>(u >> (8 * i));
}

// A record in range whose every field differs from its default.
Bytes OtherRecord()
{
    Bytes r = kDefaultRecord;
    r[0] = 1;
    PutInt(r, kOffWidth, 123);
    PutInt(r, kOffHeight, 77);
    r[kOffDensity] = 2;
    r[kOffStagnation] = 1;
    r[11] = 0; // antialias
    PutInt(r, kOffRadius, 3);
    PutInt(r, kOffInterval, 55);
    r[kOffXZoom] = 4;
    r[21] = 0; // grid
    r[22] = 0; // axis values
    PutInt(r, kOffDelay, 2500);
    r[kOffBitmap] = 0;
    return r;
}

Bytes Serialized(CChildView& view)
{
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store, 4096);
    view.SerializeOptions(ar);
    ar.Close();
    const auto length = static_cast<std::size_t>(file.GetLength());
    BYTE* data = file.Detach();
    Bytes out(data, data + length);
    std::free(data);
    return out;
}

struct Options
{
    std::int32_t width, height, density, stagnation;
    bool antialias;
    std::uint8_t xZoom;
    bool grid, axisValues;
    std::int32_t delay, radius, interval;
    bool bitmap;
    friend bool operator==(const Options&, const Options&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Options& o)
    {
        return os << "{w " << o.width << " h " << o.height << " density " << o.density
                  << " stagnation " << o.stagnation << " aa " << o.antialias << " xzoom "
                  << int(o.xZoom) << " grid " << o.grid << " axis " << o.axisValues << " delay "
                  << o.delay << " radius " << o.radius << " interval " << o.interval << " bitmap "
                  << o.bitmap << "}";
    }
};

Options OptionsOf(const CChildView& v)
{
    return {v.m_nWidth,        v.m_nHeight,     v.m_nDensity,  v.m_nStagnationMode,
            v.m_bAntialias,    v.m_nXZoom,      v.m_bDrawGrid, v.m_bDrawAxisValues,
            v.m_nRestartDelay, v.m_nCellRadius, v.m_nInterval, v.m_bDrawAsBitmap};
}

const Options kDefaults = {60, 40, 1, 0, true, 2, true, true, 500, 6, 400, false};
const Options kOther = {123, 77, 2, 1, false, 4, false, false, 2500, 3, 55, false};

class OptionsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_fakes.m_home.isValid()); }

    // Stores `record` scrambled, as SaveOptions would.
    void Store(Bytes record)
    {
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
        if (!m_fakes.Profile().GetProfileBinary(QStringLiteral("Settings"),
                                                QStringLiteral("Useroptions"), data, bytes))
            return {};
        Bytes out(data.get(), data.get() + bytes);
        ScrambleBlob(out.data(), bytes);
        return out;
    }
    Options Loaded()
    {
        CChildView view(nullptr, m_fakes.Services());
        view.LoadOptions();
        return OptionsOf(view);
    }

    CTestServices m_fakes;
};

TEST_F(OptionsTest, NewView_HasTheDefaults)
{
    CChildView view(nullptr, m_fakes.Services());
    EXPECT_EQ(OptionsOf(view), kDefaults);
}

TEST_F(OptionsTest, NoStoredValue_LoadKeepsTheDefaults)
{
    EXPECT_EQ(Loaded(), kDefaults);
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

    QSettings raw(m_fakes.ProfilePath(), QSettings::IniFormat);
    const QByteArray stored = raw.value(QStringLiteral("Settings/Useroptions")).toByteArray();
    ASSERT_EQ(stored.size(), 28);
    EXPECT_NE(Bytes(stored.begin(), stored.end()), kDefaultRecord) << "stored unscrambled";
}

TEST_F(OptionsTest, SaveThenLoad_RoundTripsEveryField)
{
    const Options cases[] = {
        kOther,
        {10, 10, 0, 2, true, 1, true, false, 100, 1, 30, false},
        {2500, 2500, 1, 0, false, 3, false, true, 10000, 16, 5000, true},
        {500, 11, 2, 2, true, 2, false, false, 9999, 15, 4999, false},
    };
    for (const Options& c : cases)
    {
        CChildView saved(nullptr, m_fakes.Services());
        saved.m_nWidth = c.width;
        saved.m_nHeight = c.height;
        saved.m_nDensity = c.density;
        saved.m_nStagnationMode = c.stagnation;
        saved.m_bAntialias = c.antialias;
        saved.m_nXZoom = c.xZoom;
        saved.m_bDrawGrid = c.grid;
        saved.m_bDrawAxisValues = c.axisValues;
        saved.m_nRestartDelay = c.delay;
        saved.m_nCellRadius = c.radius;
        saved.m_nInterval = c.interval;
        saved.m_bDrawAsBitmap = c.bitmap;
        saved.SaveOptions();
        EXPECT_EQ(Loaded(), c) << c;
    }
}

TEST_F(OptionsTest, ScrambleTwice_GivesTheBlockBack)
{
    for (UINT length : {0U, 1U, 3U, 4U, 5U, 27U, 28U, 30U, 31U, 64U})
    {
        Bytes block(length);
        for (UINT i = 0; i < length; ++i)
            block[i] = static_cast<BYTE>(i * 37 + 11);
        Bytes twice = block;
        ScrambleBlob(twice.data(), length);
        ScrambleBlob(twice.data(), length);
        EXPECT_EQ(twice, block) << "length " << length;
    }
}

TEST_F(OptionsTest, Scramble30Bytes_XorsSevenWordsWithOneMaskAndLeavesTheLastTwo)
{
    Bytes block(30, 0);
    ScrambleBlob(block.data(), 30);
    // On zeros each word shows the mask itself: the same word seven times.
    const Bytes mask(block.begin(), block.begin() + 4);
    EXPECT_NE(mask, Bytes(4, 0)) << "the mask must change something";
    for (int w = 1; w < 7; ++w)
        EXPECT_EQ(Bytes(block.begin() + 4 * w, block.begin() + 4 * w + 4), mask) << "word " << w;
    EXPECT_EQ(block[28], 0);
    EXPECT_EQ(block[29], 0);

    Bytes data(30);
    for (int i = 0; i < 30; ++i)
        data[static_cast<std::size_t>(i)] = static_cast<BYTE>(0xA0 + i);
    Bytes scrambled = data;
    ScrambleBlob(scrambled.data(), 30);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(scrambled[static_cast<std::size_t>(i)],
                  data[static_cast<std::size_t>(i)] ^ mask[static_cast<std::size_t>(i % 4)])
            << "byte " << i;
    EXPECT_EQ(scrambled[28], data[28]);
    EXPECT_EQ(scrambled[29], data[29]);
}

TEST_F(OptionsTest, ScrambleShorterThanAWord_ChangesNothing)
{
    Bytes block = {1, 2, 3};
    ScrambleBlob(block.data(), 3);
    EXPECT_EQ(block, (Bytes{1, 2, 3}));
}

TEST_F(OptionsTest, StoredRecord_LoadsEveryField)
{
    Store(OtherRecord());
    EXPECT_EQ(Loaded(), kOther);
}

TEST_F(OptionsTest, AnyVersionByte_LoadsLikeAnyOther)
{
    for (BYTE version : {0, 2, 0x7F, 0xFF})
    {
        Bytes r = OtherRecord();
        r[0] = version;
        Store(r);
        EXPECT_EQ(Loaded(), kOther) << "version " << int(version);
    }
}

TEST_F(OptionsTest, NineByteRecord_SetsOnlyWidthAndHeight)
{
    Bytes r = OtherRecord();
    r.resize(9);
    Store(r);
    Options expected = kDefaults;
    expected.width = 123;
    expected.height = 77;
    EXPECT_EQ(Loaded(), expected);
}

TEST_F(OptionsTest, ShortRecord_KeepsWhatWasReadAndDefaultsTheRest)
{
    struct Case
    {
        std::size_t length;
        Options expected;
    };
    const Case cases[] = {
        {0, kDefaults},
        {1, kDefaults},
        {4, kDefaults}, // the width does not fit
        {5, {123, 40, 1, 0, true, 2, true, true, 500, 6, 400, false}},
        {10, {123, 77, 2, 0, true, 2, true, true, 500, 6, 400, false}},
        {15, {123, 77, 2, 1, false, 2, true, true, 500, 6, 400, false}},
        {20, {123, 77, 2, 1, false, 2, true, true, 500, 3, 55, false}},
        {26, {123, 77, 2, 1, false, 4, false, false, 500, 3, 55, false}},
        {27, {123, 77, 2, 1, false, 4, false, false, 2500, 3, 55, false}},
    };
    for (const Case& c : cases)
    {
        Bytes r = OtherRecord();
        r.resize(c.length);
        Store(r);
        EXPECT_EQ(Loaded(), c.expected) << "record of " << c.length << " bytes";
    }
}

TEST_F(OptionsTest, LongerRecord_IgnoresTheExtraBytes)
{
    Bytes r = OtherRecord();
    r.insert(r.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Store(r);
    EXPECT_EQ(Loaded(), kOther);
}

TEST_F(OptionsTest, EnumerationByteOfThreeOrMore_KeepsThatDefault)
{
    struct Case
    {
        int offset;
        BYTE value;
        Options expected;
    };
    Options densityKept = kOther;
    densityKept.density = 1;
    Options modeKept = kOther;
    modeKept.stagnation = 0;
    const Case cases[] = {
        {kOffDensity, 7, densityKept},    {kOffDensity, 3, densityKept},
        {kOffDensity, 0xFF, densityKept}, {kOffStagnation, 3, modeKept},
        {kOffStagnation, 0x80, modeKept},
    };
    for (const Case& c : cases)
    {
        Bytes r = OtherRecord();
        r[static_cast<std::size_t>(c.offset)] = c.value;
        Store(r);
        EXPECT_EQ(Loaded(), c.expected) << "byte " << int(c.value) << " at " << c.offset;
    }
}

TEST_F(OptionsTest, OutOfRangeNumber_KeepsThatFieldsDefault_ASizeWithTheDrawingMode_OthersLoad)
{
    struct Case
    {
        const char* what;
        int offset;
        std::int32_t value; // a byte for x zoom
        bool bitmap;
    };
    const Case cases[] = {
        {"width 9", kOffWidth, 9, false},
        {"width 501 without bitmap", kOffWidth, 501, false},
        {"width 2501 with bitmap", kOffWidth, 2501, true},
        {"width negative", kOffWidth, -60, false},
        {"height 0", kOffHeight, 0, false},
        {"height 501 without bitmap", kOffHeight, 501, false},
        {"height huge", kOffHeight, 0x7FFFFFFF, true},
        {"radius 0", kOffRadius, 0, false},
        {"radius 17", kOffRadius, 17, false},
        {"radius negative", kOffRadius, -6, false},
        {"interval 29", kOffInterval, 29, false},
        {"interval 5001", kOffInterval, 5001, false},
        {"interval 0", kOffInterval, 0, false},
        {"x zoom 0", kOffXZoom, 0, false},
        {"x zoom 5", kOffXZoom, 5, false},
        {"x zoom 255", kOffXZoom, 255, false},
        {"delay 99", kOffDelay, 99, false},
        {"delay 10001", kOffDelay, 10001, false},
        {"delay negative", kOffDelay, -1, false},
    };
    for (const Case& c : cases)
    {
        Bytes r = OtherRecord();
        r[kOffBitmap] = c.bitmap ? 1 : 0;
        if (c.offset == kOffXZoom)
            r[kOffXZoom] = static_cast<BYTE>(c.value);
        else
            PutInt(r, c.offset, c.value);
        Store(r);

        Options expected = kOther;
        expected.bitmap = c.bitmap;
        switch (c.offset)
        {
        case kOffWidth:
        case kOffHeight:
            // The size and the drawing mode fall back as one set.
            expected.width = kDefaults.width;
            expected.height = kDefaults.height;
            expected.bitmap = kDefaults.bitmap;
            break;
        case kOffRadius:
            expected.radius = kDefaults.radius;
            break;
        case kOffInterval:
            expected.interval = kDefaults.interval;
            break;
        case kOffXZoom:
            expected.xZoom = kDefaults.xZoom;
            break;
        case kOffDelay:
            expected.delay = kDefaults.delay;
            break;
        default:
            break;
        }
        EXPECT_EQ(Loaded(), expected) << c.what;
    }
}

TEST_F(OptionsTest, BitmapSizesUpTo2500_LoadWhenTheBitmapFlagIsStored)
{
    for (std::int32_t side : {501, 1000, 2500})
    {
        Bytes r = OtherRecord();
        PutInt(r, kOffWidth, side);
        PutInt(r, kOffHeight, side);
        r[kOffBitmap] = 1;
        Store(r);
        Options expected = kOther;
        expected.width = side;
        expected.height = side;
        expected.bitmap = true;
        EXPECT_EQ(Loaded(), expected) << "side " << side;
    }
}

TEST_F(OptionsTest, StoredTextInsteadOfBinary_KeepsTheDefaults)
{
    QSettings raw(m_fakes.ProfilePath(), QSettings::IniFormat);
    raw.setValue(QStringLiteral("Settings/Useroptions"), QStringLiteral("not a record"));
    raw.sync();
    EXPECT_EQ(Loaded(), kDefaults);
}
} // namespace
