// The user options value: the 28-byte record, its scrambling, reading a
// stored record over the defaults, the limits, and what a change asks for.
#include "game/options.h"

#include "support/options_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

void PrintTo(const COptions& o, std::ostream* os);
void PrintTo(const COptions& o, std::ostream* os)
{
    *os << "{w " << o.m_nWidth << " h " << o.m_nHeight << " density " << o.m_nDensity
        << " stagnation " << o.m_nStagnationMode << " aa " << o.m_bAntialias << " xzoom "
        << int(o.m_nXZoom) << " grid " << o.m_bDrawGrid << " axis " << o.m_bDrawAxisValues
        << " delay " << o.m_nRestartDelay << " radius " << o.m_nCellRadius << " interval "
        << o.m_nInterval << " bitmap " << o.m_bDrawAsBitmap << "}";
}

namespace
{
using ::testing::ElementsAreArray;

using Bytes = std::vector<BYTE>;

using test_options::kDefaultRecord;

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

// The fields in record order: width, height, density, stagnation,
// antialias, radius, interval, x zoom, grid, axis values, delay, bitmap.
COptions Make(std::int32_t width, std::int32_t height, std::int32_t density,
              std::int32_t stagnation, bool antialias, std::uint8_t xZoom, bool grid,
              bool axisValues, std::int32_t delay, std::int32_t radius, std::int32_t interval,
              bool bitmap)
{
    COptions o;
    o.m_nWidth = width;
    o.m_nHeight = height;
    o.m_nDensity = density;
    o.m_nStagnationMode = stagnation;
    o.m_bAntialias = antialias;
    o.m_nXZoom = xZoom;
    o.m_bDrawGrid = grid;
    o.m_bDrawAxisValues = axisValues;
    o.m_nRestartDelay = delay;
    o.m_nCellRadius = radius;
    o.m_nInterval = interval;
    o.m_bDrawAsBitmap = bitmap;
    return o;
}

const COptions kDefaults;
const COptions kOther = Make(123, 77, 2, 1, false, 4, false, false, 2500, 3, 55, false);

// The defaults with `record` (unscrambled) read over them from its stored
// form.
COptions Loaded(Bytes record)
{
    ScrambleBlob(record.data(), static_cast<UINT>(record.size()));
    COptions o;
    o.LoadStoredRecord(record.data(), static_cast<UINT>(record.size()));
    return o;
}

TEST(OptionsRecordTest, Defaults_AreTheDocumentedBytes)
{
    EXPECT_THAT(kDefaults.Record(), ElementsAreArray(kDefaultRecord));
    const Bytes stored = kDefaults.StoredRecord();
    ASSERT_EQ(stored.size(), COptions::kRecordBytes);
    EXPECT_NE(stored, kDefaultRecord) << "stored unscrambled";
}

TEST(OptionsRecordTest, StoredThenLoaded_RoundTripsEveryField)
{
    const COptions cases[] = {
        kOther,
        Make(10, 10, 0, 2, true, 1, true, false, 100, 1, 30, false),
        Make(2500, 2500, 1, 0, false, 3, false, true, 10000, 16, 5000, true),
        Make(500, 11, 2, 2, true, 2, false, false, 9999, 15, 4999, false),
    };
    for (const COptions& c : cases)
    {
        const Bytes stored = c.StoredRecord();
        COptions loaded;
        loaded.LoadStoredRecord(stored.data(), static_cast<UINT>(stored.size()));
        EXPECT_EQ(loaded, c);
    }
}

TEST(OptionsRecordTest, ScrambleTwice_GivesTheBlockBack)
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

TEST(OptionsRecordTest, Scramble30Bytes_XorsSevenWordsWithOneMaskAndLeavesTheLastTwo)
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

TEST(OptionsRecordTest, ScrambleShorterThanAWord_ChangesNothing)
{
    Bytes block = {1, 2, 3};
    ScrambleBlob(block.data(), 3);
    EXPECT_EQ(block, (Bytes{1, 2, 3}));
}

TEST(OptionsRecordTest, StoredRecord_LoadsEveryField)
{
    EXPECT_EQ(Loaded(OtherRecord()), kOther);
}

TEST(OptionsRecordTest, AnyVersionByte_LoadsLikeAnyOther)
{
    for (BYTE version : {0, 2, 0x7F, 0xFF})
    {
        Bytes r = OtherRecord();
        r[0] = version;
        EXPECT_EQ(Loaded(r), kOther) << "version " << int(version);
    }
}

TEST(OptionsRecordTest, NineByteRecord_SetsOnlyWidthAndHeight)
{
    Bytes r = OtherRecord();
    r.resize(9);
    COptions expected = kDefaults;
    expected.m_nWidth = 123;
    expected.m_nHeight = 77;
    EXPECT_EQ(Loaded(r), expected);
}

TEST(OptionsRecordTest, ShortRecord_KeepsWhatWasReadAndDefaultsTheRest)
{
    struct Case
    {
        std::size_t length;
        COptions expected;
    };
    const Case cases[] = {
        {0, kDefaults},
        {1, kDefaults},
        {4, kDefaults}, // the width does not fit
        {5, Make(123, 40, 1, 0, true, 2, true, true, 500, 6, 400, false)},
        {10, Make(123, 77, 2, 0, true, 2, true, true, 500, 6, 400, false)},
        {15, Make(123, 77, 2, 1, false, 2, true, true, 500, 6, 400, false)},
        {20, Make(123, 77, 2, 1, false, 2, true, true, 500, 3, 55, false)},
        {26, Make(123, 77, 2, 1, false, 4, false, false, 500, 3, 55, false)},
        {27, Make(123, 77, 2, 1, false, 4, false, false, 2500, 3, 55, false)},
    };
    for (const Case& c : cases)
    {
        Bytes r = OtherRecord();
        r.resize(c.length);
        EXPECT_EQ(Loaded(r), c.expected) << "record of " << c.length << " bytes";
    }
}

TEST(OptionsRecordTest, LongerRecord_IgnoresTheExtraBytes)
{
    Bytes r = OtherRecord();
    r.insert(r.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(Loaded(r), kOther);
}

TEST(OptionsRecordTest, EnumerationByteOfThreeOrMore_KeepsThatDefault)
{
    struct Case
    {
        int offset;
        BYTE value;
        COptions expected;
    };
    COptions densityKept = kOther;
    densityKept.m_nDensity = 1;
    COptions modeKept = kOther;
    modeKept.m_nStagnationMode = 0;
    const Case cases[] = {
        {kOffDensity, 7, densityKept},    {kOffDensity, 3, densityKept},
        {kOffDensity, 0xFF, densityKept}, {kOffStagnation, 3, modeKept},
        {kOffStagnation, 0x80, modeKept},
    };
    for (const Case& c : cases)
    {
        Bytes r = OtherRecord();
        r[static_cast<std::size_t>(c.offset)] = c.value;
        EXPECT_EQ(Loaded(r), c.expected) << "byte " << int(c.value) << " at " << c.offset;
    }
}

TEST(OptionsRecordTest, OutOfRangeNumber_KeepsThatFieldsDefault_ASizeWithTheDrawingMode_OthersLoad)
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

        COptions expected = kOther;
        expected.m_bDrawAsBitmap = c.bitmap;
        switch (c.offset)
        {
        case kOffWidth:
        case kOffHeight:
            // The size and the drawing mode fall back as one set.
            expected.m_nWidth = kDefaults.m_nWidth;
            expected.m_nHeight = kDefaults.m_nHeight;
            expected.m_bDrawAsBitmap = kDefaults.m_bDrawAsBitmap;
            break;
        case kOffRadius:
            expected.m_nCellRadius = kDefaults.m_nCellRadius;
            break;
        case kOffInterval:
            expected.m_nInterval = kDefaults.m_nInterval;
            break;
        case kOffXZoom:
            expected.m_nXZoom = kDefaults.m_nXZoom;
            break;
        case kOffDelay:
            expected.m_nRestartDelay = kDefaults.m_nRestartDelay;
            break;
        default:
            break;
        }
        EXPECT_EQ(Loaded(r), expected) << c.what;
    }
}

TEST(OptionsRecordTest, BitmapSizesUpTo2500_LoadWhenTheBitmapFlagIsStored)
{
    for (std::int32_t side : {501, 1000, 2500})
    {
        Bytes r = OtherRecord();
        PutInt(r, kOffWidth, side);
        PutInt(r, kOffHeight, side);
        r[kOffBitmap] = 1;
        COptions expected = kOther;
        expected.m_nWidth = side;
        expected.m_nHeight = side;
        expected.m_bDrawAsBitmap = true;
        EXPECT_EQ(Loaded(r), expected) << "side " << side;
    }
}

TEST(OptionsRecordTest, StagnationMode_NamesTheStoredNumber)
{
    const struct
    {
        std::int32_t stored;
        CStagnationMode mode;
    } cases[] = {{0, CStagnationMode::Continue},
                 {1, CStagnationMode::Stop},
                 {2, CStagnationMode::Restart},
                 {3, CStagnationMode::Continue},
                 {-1, CStagnationMode::Continue}};
    for (const auto& c : cases)
    {
        COptions o;
        o.m_nStagnationMode = c.stored;
        EXPECT_EQ(o.StagnationMode(), c.mode) << c.stored;
    }
}

TEST(OptionsChangeTest, EachFieldAsksForItsConsequence)
{
    struct Case
    {
        const char* what;
        void (*change)(COptions&);
        bool bNewGame, bTimer, bRedraw;
    };
    const Case cases[] = {
        {"nothing", [](COptions&) {}, false, false, false},
        {"width", [](COptions& o) { o.m_nWidth = 61; }, true, false, false},
        {"height", [](COptions& o) { o.m_nHeight = 41; }, true, false, false},
        {"density", [](COptions& o) { o.m_nDensity = 2; }, true, false, false},
        {"bitmap", [](COptions& o) { o.m_bDrawAsBitmap = true; }, true, false, false},
        {"interval", [](COptions& o) { o.m_nInterval = 30; }, false, true, false},
        {"radius", [](COptions& o) { o.m_nCellRadius = 2; }, false, false, true},
        {"antialias", [](COptions& o) { o.m_bAntialias = false; }, false, false, true},
        {"x zoom", [](COptions& o) { o.m_nXZoom = 3; }, false, false, true},
        {"grid", [](COptions& o) { o.m_bDrawGrid = false; }, false, false, true},
        {"axis values", [](COptions& o) { o.m_bDrawAxisValues = false; }, false, false, true},
        {"stagnation", [](COptions& o) { o.m_nStagnationMode = 2; }, false, false, false},
        {"delay", [](COptions& o) { o.m_nRestartDelay = 900; }, false, false, false},
    };
    for (const Case& c : cases)
    {
        COptions after = kDefaults;
        c.change(after);
        const COptionsChange change = ChangeBetween(kDefaults, after);
        EXPECT_EQ(change.bNewGame, c.bNewGame) << c.what;
        EXPECT_EQ(change.bTimer, c.bTimer) << c.what;
        EXPECT_EQ(change.bRedraw, c.bRedraw) << c.what;
    }
}
} // namespace
