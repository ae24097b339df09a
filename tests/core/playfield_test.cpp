// Building, seeding, counting and swapping a playfield, and its bitmap mirror.
#include "core_test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace core_test;

namespace
{

// A scripted random source: hands out the given draws in order (then zeros)
// and counts the calls. Seed takes it through Source().
class ScriptedRandom
{
public:
    // The script is kept in a deque because draws are taken from its front. With no argument it
    // starts empty, and the source then counts up from 0 at once.
    explicit ScriptedRandom(std::vector<std::uint32_t> draws = {})
        : m_draws(draws.begin(), draws.end())
    {
    }
    // A source points back at this object, so a copy would keep a script and a call count of its
    // own, apart from the source already handed out.
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    // The source to hand to Seed; it refers to this object.
    [[nodiscard]] CRandomSource Source()
    {
        // Captures the object's address, so the ScriptedRandom must outlive the source and
        // whatever still holds it.
        return [this]
        {
            // Counted before the script is looked at, so draws past its end count too;
            // Seed_DrawCountsFollowTheCount relies on that with an empty script.
            ++m_nCalls;
            if (m_draws.empty())
                return m_next++;
            const std::uint32_t draw = m_draws.front();
            m_draws.pop_front();
            return draw;
        };
    }

    // Once the script is used up, the draws go on 0, 1, 2, ...
    [[nodiscard]] int Calls() const { return m_nCalls; }

private:
    std::deque<std::uint32_t> m_draws;
    std::uint32_t m_next = 0;
    int m_nCalls = 0;
};

// Reads the cells through a row table, so the same code counts m_current or m_next whichever
// buffer lies behind it. A height of zero or less gives 0.
int CountCells(const CPlayfield& field, const std::vector<CellState*>& table, CellState state)
{
    int count = 0;
    for (int y = 0; y < field.m_nHeight; ++y)
        count += static_cast<int>(std::count(table[y], table[y] + field.m_nWidth, state));
    return count;
}

// Puts a 32-bit little-endian header field together byte by byte from the highest offset down, so
// neither the host's byte order nor alignment matters. Bytes 40, 0, 0, 0 give 40. The caller must
// keep offset + 3 inside m_bitmapInfo, as the index is not checked.
std::uint32_t Le32(const CPlayfield& field, int offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | field.m_bitmapInfo[offset + i];
    return value;
}

// Also fixes the layout of the row tables: m_current starts on buffer A and m_next on buffer B,
// and row y begins y * 60 cells in, so row 39 begins at cell 2340 of 2400. History stays empty
// until the first Seed.
TEST(PlayfieldTest, NewField_AllCellsEmptyInBothBuffers_CountersZero)
{
    CPlayfield field(60, 40, false);
    EXPECT_EQ(field.m_nWidth, 60);
    EXPECT_EQ(field.m_nHeight, 40);
    EXPECT_EQ(field.m_nCellCount, 2400);
    EXPECT_EQ(field.m_cellsA, std::vector<CellState>(2400, kCellEmpty));
    EXPECT_EQ(field.m_cellsB, std::vector<CellState>(2400, kCellEmpty));
    EXPECT_EQ(field.m_nPopulation, 0u);
    EXPECT_EQ(field.m_nMaxPopulation, 0u);
    EXPECT_EQ(field.m_nGeneration, 0);
    EXPECT_TRUE(field.m_history.empty());
    EXPECT_FALSE(field.m_bHasBitmap);
    EXPECT_EQ(field.m_hBitmap, nullptr);
    ASSERT_EQ(field.m_current.size(), 40u);
    ASSERT_EQ(field.m_next.size(), 40u);
    for (int y = 0; y < 40; ++y)
    {
        EXPECT_EQ(field.m_current[y], field.m_cellsA.data() + y * 60) << "row " << y;
        EXPECT_EQ(field.m_next[y], field.m_cellsB.data() + y * 60) << "row " << y;
    }
}

// Neither the sign of the product nor its 32-bit value is enough to judge a size. -3 x -3
// multiplies to 9 and 0 x -1 to 0, yet both are refused for the height; 65536 x 65536 is 2^32,
// which is 0 in 32 bits; 46341 x 46341 is 2147488281, just past the largest int.
TEST(PlayfieldTest, SizesThatCannotBeBuilt_FailWithTheUsersText)
{
    struct Case
    {
        int width;
        int height;
        bool withBitmap;
    };
    // Negative cell counts and heights, and products past 32 bits (which
    // would wrap to a small count).
    const Case cases[] = {
        {-1, 5, false},       {5, -1, false},
        {-3, -3, false},      {0, -1, true},
        {-2500, 2500, true},  {65536, 65536, false},
        {46341, 46341, true}, {std::numeric_limits<int>::max(), 2, false},
    };
    for (const Case& c : cases)
    {
        // Taken anew for each case, so one case that leaves a section behind does not make the
        // later ones fail as well.
        const int liveBefore = CountLiveDibSectionsForTesting();
        try
        {
            CPlayfield field(c.width, c.height, c.withBitmap);
            ADD_FAILURE() << c.width << " x " << c.height << " was built";
        }
        catch (const std::length_error& e)
        {
            EXPECT_STREQ(e.what(), "vector too long") << c.width << " x " << c.height;
        }
        // The destructor does not run for an object whose constructor throws, so a section made
        // before the throw would show up here as one too many.
        EXPECT_EQ(CountLiveDibSectionsForTesting(), liveBefore);
    }
}

// The mirror is part of construction: if its section cannot be made, the whole field fails instead
// of coming up without a bitmap. The handler takes std::bad_alloc, the type general callers catch.
TEST(PlayfieldTest, MirrorThatCannotBeCreated_FailsWithBadAllocation_LeavingNoBitmap)
{
    const int liveBefore = CountLiveDibSectionsForTesting();
    FailNextDibSectionsForTesting(1);
    try
    {
        CPlayfield field(50, 30, true);
        ADD_FAILURE() << "built without its mirror";
    }
    catch (const std::bad_alloc& e)
    {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    // Set back to zero before the next build, because the field below has to get its mirror.
    FailNextDibSectionsForTesting(0);
    EXPECT_EQ(CountLiveDibSectionsForTesting(), liveBefore);

    // The next playfield builds normally.
    CPlayfield field(50, 30, true);
    EXPECT_NE(field.m_hBitmap, nullptr);
}

// Calls what() through the base class, as a handler for std::bad_alloc would, so the text has to
// come from an override of the virtual function.
TEST(PlayfieldTest, BadAllocation_IsAStandardAllocationFailureWithTheUsersText)
{
    const CBadAllocation failure;
    const std::bad_alloc& asStandard = failure;
    EXPECT_STREQ(asStandard.what(), "bad allocation");
}

// The counterpart of the refused 0 x -1: a negative width does no harm when there are no rows. The
// count is 0, no mirror is made although one was asked for, and Seed still records one history
// entry of 0.
TEST(PlayfieldTest, NegativeWidthWithZeroHeight_IsAnEmptyField)
{
    CPlayfield field(-7, 0, true);
    EXPECT_EQ(field.m_nCellCount, 0);
    EXPECT_TRUE(field.m_current.empty());
    EXPECT_TRUE(field.m_cellsA.empty());
    EXPECT_EQ(field.m_hBitmap, nullptr);
    field.Seed(0);
    EXPECT_EQ(field.m_history, (std::vector<std::uint32_t>{0}));
}

// The inner block ends the field's life before the second count is taken.
TEST(PlayfieldTest, Destruction_ReleasesTheMirror)
{
    const int liveBefore = CountLiveDibSectionsForTesting();
    {
        CPlayfield field(9, 4, true);
        EXPECT_EQ(CountLiveDibSectionsForTesting(), liveBefore + 1);
    }
    EXPECT_EQ(CountLiveDibSectionsForTesting(), liveBefore);
}

// DrawUniform throws away the draws above the last whole run of bound values and takes the
// remainder of the first one it accepts. For bound 40 the last accepted draw is 2^32 - 17, which
// gives 39, so top and top - 15 are skipped and the third draw is used. For bound 0x80000001 only
// one whole run fits, so 0x80000000 is accepted and the next value up is not.
TEST(PlayfieldTest, DrawUniform_RejectsTheShortTopStretch_ThenReduces)
{
    struct Case
    {
        std::uint32_t bound;
        std::vector<std::uint32_t> draws;
        std::uint32_t expected;
        int used;
    };
    const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
    // 2^32 mod 3 = 1: only 2^32 - 1 is rejected; 2^32 mod 40 = 16: the 16
    // highest draws are; a power of two rejects nothing.
    const Case cases[] = {
        {1, {top}, 0, 1},
        {2, {top}, 1, 1},
        {3, {top, top - 1}, (top - 1) % 3, 2},
        {3, {top - 1}, 2, 1},
        {40, {top, top - 15, top - 16}, (top - 16) % 40, 3},
        {40, {39, 40, 41}, 39, 1},
        {40, {41}, 1, 1},
        {0x80000001u, {0x80000000u, 0x80000001u, 5}, 0x80000000u, 1},
        {0x80000001u, {0x80000001u, 5}, 5, 2},
    };
    for (const Case& c : cases)
    {
        std::size_t calls = 0;
        // at() throws when more draws are asked for than the case lists, so a surplus draw fails
        // the test instead of reading past the end.
        const CRandomSource source = [&] { return c.draws.at(calls++); };
        EXPECT_EQ(DrawUniform(source, c.bound), c.expected) << "bound " << c.bound;
        EXPECT_EQ(calls, static_cast<std::size_t>(c.used)) << "bound " << c.bound;
    }
}

TEST(PlayfieldTest, DrawUniform_AcceptedDrawsMapEvenlyOntoTheValues)
{
    // Of the 2^32 draws, the accepted ones are 0 ... 2^32 - 1 - (2^32 mod
    // bound), a whole number of runs through 0 ... bound - 1: so over any
    // stretch of bound consecutive accepted draws each value occurs once.
    for (std::uint32_t bound : {3u, 40u, 2500u})
    {
        // 2^32 does not fit in 32 bits, so the remainder is taken in 64. It is 1 for bound 3, 16
        // for 40 and 2296 for 2500.
        const std::uint32_t surplus = static_cast<std::uint32_t>((std::uint64_t{1} << 32) % bound);
        const std::uint32_t lastAccepted = std::numeric_limits<std::uint32_t>::max() - surplus;
        // The third stretch ends exactly on lastAccepted, so it covers the last whole run without
        // touching a rejected draw or overflowing start + i.
        for (std::uint32_t start : {0u, 123456789u, lastAccepted - bound + 1})
        {
            std::vector<int> hits(bound, 0);
            for (std::uint32_t i = 0; i < bound; ++i)
            {
                const std::uint32_t value = start + i;
                // This source repeats one value, so a draw that DrawUniform rejected would keep it
                // asking without end. All the stretches therefore stay within the accepted range.
                const CRandomSource source = [value] { return value; };
                ++hits[DrawUniform(source, bound)];
            }
            // There are bound draws for bound slots, so having bound slots hit exactly once leaves
            // none missed or doubled.
            EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), static_cast<long>(bound))
                << "bound " << bound << " from " << start;
        }
        // The first rejected draw is followed by the next one.
        std::vector<std::uint32_t> draws = {lastAccepted + 1, 5};
        // A bound that divides 2^32 has no rejected draw: lastAccepted + 1 would wrap to 0, which
        // is accepted, and the check below would not apply.
        if (surplus != 0)
        {
            std::size_t calls = 0;
            const CRandomSource source = [&] { return draws.at(calls++); };
            EXPECT_EQ(DrawUniform(source, bound), 5 % bound) << "bound " << bound;
            EXPECT_EQ(calls, 2u);
        }
    }
}

// Each cell seeded costs two draws, one for the row and one for the column. A count of 0 asks for
// an eighth of the cells, rounded down: 2400 gives 300, 35 gives 4 and 1 gives none. A negative
// count or a field without cells draws nothing, but one history entry is still added.
TEST(PlayfieldTest, Seed_DrawCountsFollowTheCount)
{
    struct Case
    {
        int width;
        int height;
        int count;
        int draws;
    };
    const Case cases[] = {
        {60, 40, 0, 2 * 300}, {60, 40, -5, 0},  {60, 40, 7, 14}, {60, 40, 1, 2}, {0, 0, 0, 0},
        {0, 0, 50, 0},        {7, 5, 0, 2 * 4}, {1, 1, 0, 0},    {5, 0, 3, 0},   {0, 5, 3, 0},
    };
    for (const Case& c : cases)
    {
        ScriptedRandom random;
        CPlayfield field(c.width, c.height, false);
        field.Seed(c.count, random.Source());
        EXPECT_EQ(random.Calls(), c.draws) << c.width << " x " << c.height << " count " << c.count;
        EXPECT_EQ(field.m_history.size(), 1u);
        EXPECT_EQ(field.m_history.back(), field.m_nPopulation);
        EXPECT_EQ(
            field.m_nPopulation,
            static_cast<std::uint32_t>(c.width > 0 ? CountCells(field, field.m_current, 0) : 0));
    }
}

// Unlike 0, a negative count does not fall back to the default density; the field stays empty.
TEST(PlayfieldTest, Seed_NegativeCount_StillRecordsThePopulation)
{
    ScriptedRandom random;
    CPlayfield field(60, 40, false);
    field.Seed(-5, random.Source());
    EXPECT_EQ(random.Calls(), 0);
    EXPECT_EQ(field.m_history, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(CountCells(field, field.m_current, kCellEmpty), 2400);
}

// With the order reversed the cell would be row 3, column 7, which also lies on this field, so the
// check on the cell itself is what tells the two orders apart.
TEST(PlayfieldTest, Seed_DrawsTheRowBeforeTheColumn)
{
    ScriptedRandom random({7, 3});
    CPlayfield field(10, 20, false);
    field.Seed(1, random.Source());
    EXPECT_EQ(field.m_current[7][3], kCellAlive);
    EXPECT_EQ(CountCells(field, field.m_current, kCellAlive), 1);
    EXPECT_EQ(field.m_nPopulation, 1u);
}

// The script names each row and column pair once. The values are below their bounds, so
// DrawUniform passes them through unchanged, and 35 pairs must light all 35 cells with exactly 70
// draws.
TEST(PlayfieldTest, Seed_ReachesEveryRowAndColumn)
{
    const int width = 7;
    const int height = 5;
    std::vector<std::uint32_t> draws;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            draws.push_back(static_cast<std::uint32_t>(y));
            draws.push_back(static_cast<std::uint32_t>(x));
        }
    ScriptedRandom random(draws);
    CPlayfield field(width, height, true);
    field.Seed(width * height, random.Source());
    EXPECT_EQ(CurrentArt(field), Board({"xxxxxxx", "xxxxxxx", "xxxxxxx", "xxxxxxx", "xxxxxxx"}));
    EXPECT_EQ(field.m_nPopulation, 35u);
    EXPECT_EQ(random.Calls(), 2 * 35);
}

TEST(PlayfieldTest, Seed_WithTheRandomDevice_ReachesEveryCell)
{
    // 2000 draws on 15 cells: a cell is missed with probability (14/15)^2000.
    CPlayfield field(5, 3, false);
    // A count above the number of cells is allowed, because repeated cells are not drawn again.
    field.Seed(2000);
    EXPECT_EQ(field.m_nPopulation, 15u);
}

// Four pairs name two cells: (row 2, column 4) three times and (row 1, column 1) once. The
// population has to come from the cells, not from the number of pairs drawn.
TEST(PlayfieldTest, Seed_RepeatedDraws_CountOnce)
{
    ScriptedRandom random({2, 4, 2, 4, 2, 4, 1, 1});
    CPlayfield field(6, 3, false);
    field.Seed(4, random.Source());
    EXPECT_EQ(CurrentArt(field), Board({"......", ".x....", "....x."}));
    EXPECT_EQ(field.m_nPopulation, 2u);
    EXPECT_EQ(field.m_nMaxPopulation, 2u);
}

TEST(PlayfieldTest, Seed_DefaultDensity_LeavesAboutAnEighthAlive)
{
    CPlayfield field(400, 300, false);
    field.Seed(0);
    // 15000 draws on 120000 cells: about 14100 distinct cells.
    EXPECT_GT(field.m_nPopulation, 13500u);
    // The population cannot pass the number of cells drawn; only repeats bring it below 15000.
    EXPECT_LE(field.m_nPopulation, 15000u);
    EXPECT_EQ(field.m_nPopulation,
              static_cast<std::uint32_t>(CountCells(field, field.m_current, 0)));
}

// The pairs are row 0 column 0, row 2 column 4 and row 1 column 2. An empty cell shows as pixel
// 24, not as its own state.
TEST(PlayfieldTest, Seed_OnAMirror_LiveCellsZeroEveryOtherPixel24)
{
    ScriptedRandom random({0, 0, 2, 4, 1, 2});
    CPlayfield field(5, 3, true);
    field.Seed(3, random.Source());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(field.m_bitmapRows[y][x], field.m_current[y][x] == 0 ? 0 : 24)
                << "(" << x << ", " << y << ")";
    EXPECT_EQ(CurrentArt(field), Board({"x....", "..x..", "....x"}));
}

// Swapping exchanges the row tables and leaves the cells where they are, so after one swap the
// current rows point into buffer B. Row 5 is checked as well as row 0, since all the rows must
// move, not just the first.
TEST(PlayfieldTest, SwapGenerations_ExchangesTheTables_TwiceRestoresThem)
{
    CPlayfield field(8, 6, false);
    field.Seed(0);
    field.Step();
    field.SwapGenerations();
    EXPECT_EQ(field.m_current[0], field.m_cellsB.data());
    EXPECT_EQ(field.m_next[0], field.m_cellsA.data());
    EXPECT_EQ(field.m_current[5], field.m_cellsB.data() + 5 * 8);
    field.Step();
    field.SwapGenerations();
    EXPECT_EQ(field.m_current[0], field.m_cellsA.data());
    EXPECT_EQ(field.m_next[0], field.m_cellsB.data());
    EXPECT_EQ(field.m_next[5], field.m_cellsB.data() + 5 * 8);
}

// The 2 x 2 block survives the step, so the population is 4 before and after. Seed then lights row
// 3, column 7, index 31, in buffer B alone, adds to the cells already there and appends its count:
// 4, 4, 5.
TEST(PlayfieldTest, SeedAfterAnOddNumberOfCycles_WritesAndCountsTheCurrentBuffer)
{
    auto field = MakeField({"........", ".xx.....", ".xx.....", "........"});
    field->Step();
    field->SwapGenerations(); // current is now buffer B
    ScriptedRandom random({3, 7});
    field->Seed(1, random.Source());
    EXPECT_EQ(field->m_cellsB[3 * 8 + 7], kCellAlive);
    EXPECT_EQ(field->m_cellsA[3 * 8 + 7], kCellEmpty);
    EXPECT_EQ(field->m_nPopulation, 5u);
    EXPECT_EQ(field->m_history, (std::vector<std::uint32_t>{4, 4, 5}));
    EXPECT_EQ(field->m_nMaxPopulation, 5u);
}

// The buffers hold 2 and 12 live cells, so a count taken from a fixed buffer would be wrong on one
// side of the swap.
TEST(PlayfieldTest, CountPopulation_CountsTheCurrentGenerationWhicheverBufferItIs)
{
    auto field = MakeField({"x...", "....", "..x."});
    // The next buffer holds something else entirely.
    std::fill(field->m_cellsB.begin(), field->m_cellsB.end(), kCellAlive);
    field->CountPopulation();
    EXPECT_EQ(field->m_nPopulation, 2u);
    field->SwapGenerations();
    field->CountPopulation();
    EXPECT_EQ(field->m_nPopulation, 12u);
}

// Up to kHistoryThinAt entries the history is whole; one more drops all but
// the newest kHistoryKept, and the first kept entry's generation is counted.
TEST(PlayfieldTest, ThinHistory_KeepsTheNewestEntriesAndTheirGenerations)
{
    // Each entry's value is its own generation number, so after thinning the front entry shows
    // which generation it belongs to.
    CPlayfield field(3, 3, false);
    for (std::size_t g = 0; g < kHistoryThinAt; ++g)
        field.m_history.push_back(static_cast<std::uint32_t>(g));
    field.ThinHistory();
    EXPECT_EQ(field.m_history.size(), kHistoryThinAt);
    EXPECT_EQ(field.m_nHistoryFirst, 0);

    field.m_history.push_back(static_cast<std::uint32_t>(kHistoryThinAt));
    field.ThinHistory();
    ASSERT_EQ(field.m_history.size(), kHistoryKept);
    // The number of entries dropped, which is also the generation of the first one kept. If
    // thinning began past 10 entries and kept 4, 11 entries would lose 7 and the front would be
    // generation 7.
    const auto first = static_cast<std::int32_t>(kHistoryThinAt + 1 - kHistoryKept);
    EXPECT_EQ(field.m_nHistoryFirst, first);
    EXPECT_EQ(field.m_history.front(), static_cast<std::uint32_t>(first));
    EXPECT_EQ(field.m_history.back(), static_cast<std::uint32_t>(kHistoryThinAt));
}

// The shades are 180 + 75 * (k - 1) / 23 with the fraction dropped: k = 2 gives 183, k = 5 gives
// 193 and k = 24 gives 255. State 0 is not in the table, hence the index k - 1.
TEST(PlayfieldTest, CellShade_RunsFromLightGreyToWhite)
{
    const int expected[24] = {180, 183, 186, 189, 193, 196, 199, 202, 206, 209, 212, 215,
                              219, 222, 225, 228, 232, 235, 238, 241, 245, 248, 251, 255};
    for (int k = 1; k <= 24; ++k)
        EXPECT_EQ(CellShade(k), expected[k - 1]) << "state " << k;
}

// The 1064 bytes are the 40-byte header and 256 palette entries of 4 bytes. A positive height is
// what makes the rows bottom-up. The zero fields include the compression, which means
// uncompressed, and the colour count, which at 8 bits means the full 256 entries.
TEST(PlayfieldMirrorTest, Header_IsAnEightBitBottomUpBitmapInfo)
{
    CPlayfield field(5, 3, true);
    ASSERT_NE(field.m_hBitmap, nullptr);
    EXPECT_EQ(field.m_bitmapInfo.size(), 1064u);
    EXPECT_EQ(Le32(field, 0), 40u);                                     // biSize
    EXPECT_EQ(Le32(field, 4), 5u);                                      // biWidth
    EXPECT_EQ(Le32(field, 8), 3u);                                      // biHeight, positive
    EXPECT_EQ(field.m_bitmapInfo[12] | field.m_bitmapInfo[13] << 8, 1); // biPlanes
    EXPECT_EQ(field.m_bitmapInfo[14] | field.m_bitmapInfo[15] << 8, 8); // biBitCount
    for (int offset = 16; offset < 40; offset += 4)
        EXPECT_EQ(Le32(field, offset), 0u) << "header offset " << offset;
}

// Palette entries are stored as blue, green, red and a reserved byte, so 0, 0, 255, 0 is red.
// PaletteArgb gives the same colour as one opaque number: shade 180 is 0xB4 and reads 0xFFB4B4B4.
// Entries from 25 on are black, so a pixel of 25 would not look like an empty cell.
TEST(PlayfieldMirrorTest, Palette_RedThenTheGreysThenZero)
{
    CPlayfield field(4, 4, true);
    const BYTE* quad = field.m_bitmapInfo.data() + 40;
    EXPECT_EQ(std::vector<BYTE>(quad, quad + 4), (std::vector<BYTE>{0, 0, 255, 0}));
    for (int k = 1; k <= 24; ++k)
    {
        const auto shade = static_cast<BYTE>(CellShade(k));
        EXPECT_EQ(std::vector<BYTE>(quad + 4 * k, quad + 4 * k + 4),
                  (std::vector<BYTE>{shade, shade, shade, 0}))
            << "entry " << k;
        EXPECT_EQ(field.m_hBitmap->PaletteArgb(k), 0xFF000000u | std::uint32_t(shade) * 0x010101u);
    }
    for (int k = 25; k < 256; ++k)
        EXPECT_EQ(std::vector<BYTE>(quad + 4 * k, quad + 4 * k + 4), (std::vector<BYTE>(4, 0)))
            << "entry " << k;
    EXPECT_EQ(field.m_hBitmap->PaletteArgb(0), 0xFFFF0000u);
}

// The stride is the width rounded up to a multiple of 4, so 5 takes 8 bytes. m_bitmapRows hides
// the bottom-up order: of 6 rows, row 0 lies 5 strides into the memory and row 5 at its start.
TEST(PlayfieldMirrorTest, RowsAreBottomUpWithAStrideRoundedToFourBytes)
{
    struct Case
    {
        int width;
        int stride;
    };
    for (Case c : {Case{1, 4}, Case{4, 4}, Case{5, 8}, Case{7, 8}, Case{8, 8}, Case{9, 12}})
    {
        const int height = 6;
        CPlayfield field(c.width, height, true);
        ASSERT_NE(field.m_hBitmap, nullptr);
        EXPECT_EQ(field.m_hBitmap->Stride(), c.stride) << "width " << c.width;
        EXPECT_EQ(field.m_hBitmap->Bits(), field.m_pBitmapBits);
        ASSERT_EQ(field.m_bitmapRows.size(), static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            EXPECT_EQ(field.m_bitmapRows[y], field.m_pBitmapBits + (height - 1 - y) * c.stride)
                << "width " << c.width << " row " << y;
        // Every pixel starts at 24; the padding is never written.
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < c.stride; ++x)
                EXPECT_EQ(field.m_pBitmapBits[row * c.stride + x], x < c.width ? 24 : 0)
                    << "width " << c.width << " memory row " << row << " byte " << x;
    }
}

TEST(PlayfieldMirrorTest, NoMirror_WhenNotAskedForOrWithoutCells)
{
    struct Case
    {
        int width;
        int height;
        bool withBitmap;
    };
    for (Case c : {Case{5, 5, false}, Case{0, 5, true}, Case{5, 0, true}, Case{0, 0, true}})
    {
        CPlayfield field(c.width, c.height, c.withBitmap);
        EXPECT_EQ(field.m_hBitmap, nullptr) << c.width << " x " << c.height;
        EXPECT_EQ(field.m_pBitmapBits, nullptr);
        EXPECT_TRUE(field.m_bitmapRows.empty());
        // The flag keeps what the caller asked for, even when no mirror was made. Code that needs
        // the bitmap has to test m_hBitmap.
        EXPECT_EQ(field.m_bHasBitmap, c.withBitmap);
        field.UpdateBitmap(); // nothing to update
    }
}

TEST(PlayfieldMirrorTest, UpdateBitmap_CopiesStatesButKeepsAFadedOutPixelAt24)
{
    auto field = MakeField({"o....", ".....", "xxx.."}, true);
    // 'o' (24) becomes 25 and keeps its pixel at 24; the empty cell at (1, 1)
    // is born and turns 0; the dying ends of the triple turn 1.
    field->Step();
    // Runs before SwapGenerations, while the new generation is still in m_next; the mirror is
    // compared with that one.
    field->UpdateBitmap();
    EXPECT_EQ(NextArt(*field), Board({".....", ".x...", "1x1.."}));
    EXPECT_EQ(field->m_bitmapRows[0][0], 24);
    EXPECT_EQ(field->m_bitmapRows[1][1], 0);
    EXPECT_EQ(field->m_bitmapRows[2][0], 1);
    EXPECT_EQ(field->m_bitmapRows[2][1], 0);
    EXPECT_EQ(field->m_bitmapRows[2][4], 24);
}

// 80 steps are enough for cells to fade through all the states and become empty many times over.
// Step, UpdateBitmap and SwapGenerations run in the order the mirror needs.
TEST(PlayfieldMirrorTest, UpdateBitmap_NeverWrites25)
{
    CPlayfield field(37, 29, true);
    field.Seed(0);
    for (int step = 0; step < 80; ++step)
    {
        field.Step();
        field.UpdateBitmap();
        field.SwapGenerations();
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_LE(field.m_bitmapRows[y][x], 24) << "(" << x << ", " << y << ")";
    }
    // The padding bytes of each row (stride 40) are still untouched.
    for (int row = 0; row < 29; ++row)
        for (int x = 37; x < 40; ++x)
            EXPECT_EQ(field.m_pBitmapBits[row * 40 + x], 0);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, Clang through __has_feature. The memory
// limit test is left out under it, because the sanitizer reserves a vast address range of its own.
#define BRIMORA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested in its own #if, since a preprocessor without __has_feature could not parse the call even
// behind a defined() on the same line.
#define BRIMORA_TEST_ASAN 1
#endif
#endif

#ifndef BRIMORA_TEST_ASAN
namespace
{

// The address space this process uses now, in bytes.
std::size_t AddressSpaceInUse()
{
    // The first number in statm is the size of the process's address space in pages. If the file
    // cannot be opened or parsed, the result is 0.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm != nullptr)
    {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Builds an 8000 x 8000 field with room for its first buffer of 64 MB but not
// for the second; exits 0 when that fails with the user's text.
[[noreturn]] void BuildUnderAnAddressSpaceLimit()
{
    // One byte per cell: 64000000 bytes for each of the two buffers.
    const std::size_t cells = std::size_t{8000} * 8000;
    // Leaves room for one and a half buffers: the first takes 64 MB of the 96, and the second does
    // not fit in the 32 left.
    const rlim_t limit = AddressSpaceInUse() + cells + cells / 2;
    const rlimit bound{limit, limit};
    // This also lowers the hard limit, which an ordinary process cannot raise again, so the
    // function must run in a process of its own.
    setrlimit(RLIMIT_AS, &bound);
    try
    {
        CPlayfield field(8000, 8000, false);
        // _Exit ends the process without destructors or exit handlers, which might need memory.
        // Code 1 means the field was built, 2 that the failure carried another text.
        std::_Exit(1);
    }
    catch (const std::bad_alloc& e)
    {
        std::_Exit(std::strcmp(e.what(), "bad allocation") == 0 ? 0 : 2);
    }
}

TEST(PlayfieldDeathTest, MemoryRunningOutWhileSizing_FailsWithBadAllocation)
{
    // EXPECT_EXIT runs the call in a child process, so the limit does not reach the other tests.
    // The empty pattern accepts whatever the child prints.
    EXPECT_EXIT(BuildUnderAnAddressSpaceLimit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
#endif
