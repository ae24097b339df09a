// The packed game (live words and bit-sliced ages) against CPlayfield::Step:
// the byte states rebuilt for a drawn generation, the population and the
// fading flag of every generation, for a table of fields (widths around the
// 64-cell words and 8-word blocks, one row, one column, a field that settles,
// one that fades out), on one thread and in bands, once per kernel.
#include "core/bit_game.h"
#include "core/rule.h"
#include "core/step_pool.h"
#include "core/step_rows.h"
#include "platform/base/geometry.h"

#include "core_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace core_test;

namespace
{

// The first cell whose state differs between two current generations.
std::string FirstDifference(const CPlayfield& expected, const CPlayfield& actual)
{
    for (int y = 0; y < expected.m_nHeight; ++y)
        for (int x = 0; x < expected.m_nWidth; ++x)
            if (expected.m_current[y][x] != actual.m_current[y][x])
                return "cell (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(expected.m_current[y][x]) + " expected, " +
                       std::to_string(actual.m_current[y][x]);
    return {};
}

// Rows of art placed at the top left of an otherwise empty field.
std::unique_ptr<CPlayfield> FieldWith(const Shape& shape, const std::vector<std::string>& rows)
{
    std::vector<std::string> art(static_cast<std::size_t>(shape.height),
                                 std::string(static_cast<std::size_t>(shape.width), '.'));
    for (std::size_t y = 0; y < rows.size(); ++y)
        art[y].replace(0, rows[y].size(), rows[y]);
    return MakeField(art);
}

struct FieldCase
{
    std::string name;
    Shape shape;
    int generations;
    // The field's generation 0.
    std::function<std::unique_ptr<CPlayfield>()> make;
    // Whether the run must end with the fading flag clear (settled or empty).
    bool settles = false;
};

std::unique_ptr<CPlayfield> RandomField(const Shape& shape, std::uint32_t seed)
{
    auto field = std::make_unique<CPlayfield>(shape.width, shape.height, false);
    FillRandom(*field, seed);
    return field;
}

std::vector<FieldCase> FieldCases()
{
    std::vector<FieldCase> cases;
    for (const Shape& shape :
         {Shape{1, 1}, Shape{1, 70}, Shape{70, 1}, Shape{2, 2}, Shape{3, 3}, Shape{63, 9},
          Shape{64, 9}, Shape{65, 9}, Shape{127, 6}, Shape{128, 6}, Shape{129, 6}, Shape{511, 5},
          Shape{512, 5}, Shape{513, 5}, Shape{577, 4}, Shape{100, 100}, Shape{2500, 3}})
    {
        const auto seed = static_cast<std::uint32_t>(shape.width * 131 + shape.height);
        cases.push_back({"random", shape, shape.width * shape.height > 5000 ? 150 : 300,
                         [shape, seed] { return RandomField(shape, seed); }});
    }
    // A block, a blinker, three cells that become a block and a lone cell:
    // once the lone cell has faded the flag stays clear.
    cases.push_back({"settles",
                     {70, 12},
                     300,
                     []
                     {
                         return FieldWith({70, 12}, {
                                                        "..........................",
                                                        ".xx.......x...............",
                                                        ".xx.......x...............",
                                                        "..........x.........xx....",
                                                        "....................x.....",
                                                        "..........................",
                                                        "........................x.",
                                                    });
                     },
                     true});
    // A diagonal line loses its two ends every generation, then fades out.
    cases.push_back({"fades out",
                     {66, 24},
                     200,
                     []
                     {
                         std::vector<std::string> rows;
                         for (int i = 0; i < 22; ++i)
                             rows.push_back(std::string(static_cast<std::size_t>(40 + i), '.') +
                                            "x");
                         return FieldWith({66, 24}, rows);
                     },
                     true});
    // Other rules, on bounded and wrapped fields: the ages follow whatever
    // cells the rule makes live (Seeds' cells live one generation, B0 rules
    // invert the shown state's step).
    for (const char* text :
         {"B36/S23", "B2/S", "B3678/S34678", "B1357/S1357", "B0/S8", "B3/S23:T65,33", "B2/S:T130,7",
          "B36/S125:T64,64", "B3/S23:T70,2", "B3/S23:T3,5", "B3/S23:T1,9"})
    {
        const CRuleText parsed = ParseRule(text);
        const Shape shape = parsed.nFieldWidth != 0
                                ? Shape{int(parsed.nFieldWidth), int(parsed.nFieldHeight)}
                                : Shape{97, 31};
        cases.push_back({text, shape, 120,
                         [parsed, shape]
                         {
                             auto field = RandomField(shape, 4242);
                             field->m_rule = parsed.rule;
                             field->m_topology = parsed.topology;
                             return field;
                         }});
    }
    return cases;
}

using StepFunction = std::function<CBitGeneration(CBitGame&)>;

// Runs a case on the bytes and packed side by side; the packed states are
// rebuilt into a playfield of their own every `drawEvery` generations.
void CheckCase(const FieldCase& c, const StepFunction& step, int drawEvery, const std::string& what)
{
    const auto field = c.make();
    CBitGame game(*field);
    CPlayfield drawn(field->m_nWidth, field->m_nHeight, false);
    bool fadingSeen = false;
    bool lastFading = true;
    for (int generation = 1; generation <= c.generations; ++generation)
    {
        const bool fading = field->Step();
        field->SwapGenerations();
        const CBitGeneration packed = step(game);
        ASSERT_EQ(packed.nPopulation, field->m_nPopulation)
            << c.name << " " << c.shape << " " << what << " gen " << generation;
        ASSERT_EQ(packed.bFading, fading)
            << c.name << " " << c.shape << " " << what << " gen " << generation;
        fadingSeen = fadingSeen || fading;
        lastFading = fading;
        if (generation % drawEvery == 0 || generation == c.generations)
        {
            game.WriteCells(drawn);
            ASSERT_EQ(FirstDifference(*field, drawn), "")
                << c.name << " " << c.shape << " " << what << " gen " << generation;
            ASSERT_EQ(drawn.m_nPopulation, field->m_nPopulation);
        }
    }
    if (c.settles)
    {
        EXPECT_TRUE(fadingSeen) << c.name;
        EXPECT_FALSE(lastFading) << c.name;
    }
}

class BitGameTest : public KernelTest
{
};

TEST_P(BitGameTest, FieldsOnOneThread_MatchThePlayfieldStepEveryGeneration)
{
    for (const FieldCase& c : FieldCases())
    {
        CheckCase(
            c, [](CBitGame& game) { return game.Step(); }, 1, "one thread");
        if (HasFatalFailure())
            return;
    }
}

// Bands forced onto the small fields: edges next to the first and last rows,
// between any two rows, empty bands; the states drawn now and then.
TEST_P(BitGameTest, FieldsInBands_MatchThePlayfieldStep)
{
    for (int threads : {2, 3, 5})
    {
        CParallelExecutor pool(threads);
        for (const FieldCase& c : FieldCases())
        {
            const int bands = 3 * threads - 1;
            CheckCase(
                c, [&](CBitGame& game) { return game.StepInBands(pool, bands); }, 7,
                std::to_string(threads) + " threads, " + std::to_string(bands) + " bands");
            if (HasFatalFailure())
                return;
        }
    }
}

// The largest field cut by Step itself, its states rebuilt on the pool.
TEST_P(BitGameTest, LargestField_MatchesThePlayfieldStep)
{
    CParallelExecutor pool(3);
    auto field = std::make_unique<CPlayfield>(2500, 2500, false);
    field->Seed(0, [state = 12345u]() mutable { return state = state * 1664525u + 1013904223u; });
    CBitGame game(*field);
    CPlayfield drawn(2500, 2500, false);
    for (int generation = 1; generation <= 40; ++generation)
    {
        const bool fading = field->Step();
        field->SwapGenerations();
        const CBitGeneration packed = game.Step(pool);
        ASSERT_EQ(packed.nPopulation, field->m_nPopulation) << generation;
        ASSERT_EQ(packed.bFading, fading) << generation;
        if (generation % 13 == 0)
        {
            game.WriteCells(drawn, &pool);
            ASSERT_EQ(FirstDifference(*field, drawn), "") << generation;
        }
    }
}

// The run one generation at a time (a held pass kept in part where the run
// stops inside it) and in batches (ages aged several generations per pass),
// on one thread and on three, in calls cut short at odd places: every
// generation reported with the byte step's population and flag, and the
// cells of the last one.
TEST_P(BitGameTest, FieldsRunInBatches_ReportEveryGenerationAsThePlayfieldStep)
{
    CParallelExecutor pool(3);
    for (const FieldCase& c : FieldCases())
    {
        for (const int batch : {1, 3, 8, CBitGame::kPassGenerations, kMaxPassGenerations})
        {
            for (CParallelExecutor* executor : {static_cast<CParallelExecutor*>(nullptr), &pool})
            {
                const auto reference = c.make();
                const auto field = c.make();
                CBitGameRun run;
                const std::string what = c.name + " batch " + std::to_string(batch) +
                                         (executor != nullptr ? " on 3 threads" : "");
                int reported = 0;
                while (reported < c.generations)
                {
                    int left = 1 + reported % 11;
                    const unsigned done = run.Run(
                        *field, executor,
                        [&](const CBitGeneration& g)
                        {
                            const bool fading = reference->Step();
                            reference->SwapGenerations();
                            ++reported;
                            EXPECT_EQ(g.nPopulation, reference->m_nPopulation)
                                << what << " gen " << reported;
                            EXPECT_EQ(g.bFading, fading) << what << " gen " << reported;
                            return --left > 0;
                        },
                        batch);
                    ASSERT_EQ(done % unsigned(batch), 0u) << what;
                    ASSERT_EQ(field->m_nGeneration, reference->m_nGeneration) << what;
                    ASSERT_EQ(FirstDifference(*reference, *field), "") << what;
                    if (HasFailure())
                        return;
                }
                EXPECT_EQ(field->m_history, reference->m_history) << what;
            }
        }
    }
}

// Passes of several generations over the rows, on one thread and in bands
// forced onto the small fields (each band recomputing the rows beyond its
// edges, across them on a wrapped field): every generation's population and
// flag as the byte step's, the states drawn after a pass now and then.
TEST_P(BitGameTest, FieldsInPasses_MatchThePlayfieldStep)
{
    CParallelExecutor pool(3);
    for (const FieldCase& c : FieldCases())
    {
        for (const int k : {1, 2, 5, CBitGame::kPassGenerations, kMaxPassGenerations})
        {
            for (const int bands : {1, 2, 7})
            {
                const auto field = c.make();
                CBitGame game(*field);
                const std::string what = c.name + " " + std::to_string(c.shape.width) + "x" +
                                         std::to_string(c.shape.height) + " passes of " +
                                         std::to_string(k) + " in " + std::to_string(bands) +
                                         " bands";
                CPlayfield drawn(field->m_nWidth, field->m_nHeight, false);
                std::array<std::uint32_t, kMaxPassGenerations> populations{};
                for (int pass = 1; pass * k <= c.generations; ++pass)
                {
                    const std::uint32_t flags =
                        bands == 1 ? game.StepPass(nullptr, k, populations.data())
                                   : game.StepPassInBands(pool, k, populations.data(), bands);
                    for (int j = 0; j < k; ++j)
                    {
                        const bool fading = field->Step();
                        field->SwapGenerations();
                        ASSERT_EQ(populations[static_cast<std::size_t>(j)], field->m_nPopulation)
                            << what << " gen " << field->m_nGeneration;
                        ASSERT_EQ(((flags >> j) & 1u) != 0, fading)
                            << what << " gen " << field->m_nGeneration;
                    }
                    if (pass % 5 == 0 || (pass + 1) * k > c.generations)
                    {
                        game.WriteCells(drawn);
                        ASSERT_EQ(FirstDifference(*field, drawn), "")
                            << what << " gen " << field->m_nGeneration;
                    }
                }
            }
        }
    }
}

// A pass's ages (at once, with the flags of the cells that may fade by the
// counter) against the counter a generation at a time, from ages of every
// state and from ages such as a settled field has (alive, just dead or
// empty), for 1 ... 16 generations: every age and every flag the same.
TEST_P(BitGameTest, AgesOfManyGenerationsAtOnce_AreThoseOfOneAtATime)
{
    std::mt19937 random(77);
    for (const int width : {1, 63, 64, 65, 130, 513, 1100})
    {
        const int words = (width + 63) / 64;
        for (const bool settled : {false, true})
        {
            for (int generations = 1; generations <= CBitAges::kMaxGenerations; ++generations)
            {
                std::vector<CellState> cells(static_cast<std::size_t>(width));
                for (CellState& cell : cells)
                {
                    const auto roll = static_cast<int>(random() % 26);
                    cell = static_cast<CellState>(!settled    ? roll
                                                  : roll < 20 ? kCellEmpty
                                                              : roll % 2);
                }
                // Live words: sparse, and in a settled field the cells that
                // were alive mostly stay so.
                std::vector<std::vector<std::uint64_t>> alive(
                    static_cast<std::size_t>(generations),
                    std::vector<std::uint64_t>(static_cast<std::size_t>(words)));
                for (int j = 0; j < generations; ++j)
                    for (int x = 0; x < width; ++x)
                    {
                        const bool was = cells[static_cast<std::size_t>(x)] <= 1;
                        const bool lives = settled ? was && random() % 16 != 0 : random() % 5 == 0;
                        if (lives)
                            alive[static_cast<std::size_t>(j)][static_cast<std::size_t>(x / 64)] |=
                                std::uint64_t{1} << (x % 64);
                    }
                std::vector<const std::uint64_t*> rows;
                for (const auto& row : alive)
                    rows.push_back(row.data());
                CBitAges stepwise(width, 1);
                CBitAges quick(width, 1);
                CBitAges quiet(width, 1);
                for (CBitAges* ages : {&stepwise, &quick, &quiet})
                    ages->LoadRow(0, cells.data());
                std::uint32_t expected = 0;
                for (int j = 0; j < generations; ++j)
                    if (stepwise.AdvanceRow(0, rows[static_cast<std::size_t>(j)]))
                        expected |= 1u << j;
                const std::string what = std::to_string(width) + " cells, " +
                                         std::to_string(generations) + " generations" +
                                         (settled ? ", settled" : "");
                EXPECT_EQ(quick.AdvanceRowBy(0, rows.data(), generations), expected) << what;
                EXPECT_EQ(quiet.AdvanceRowBy(0, rows.data(), generations, false), 0u) << what;
                for (int x = 0; x < width; ++x)
                {
                    ASSERT_EQ(quick.GetAge(x, 0), stepwise.GetAge(x, 0)) << what << " cell " << x;
                    ASSERT_EQ(quiet.GetAge(x, 0), stepwise.GetAge(x, 0)) << what << " cell " << x;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, BitGameTest, ::testing::ValuesIn(AvailableKernels()), KernelName);

// Every state survives the trip into the planes and back, in any column of
// a word, with the bits past the width untouched.
TEST(BitAgesTest, LoadThenWrite_KeepsEveryState)
{
    for (int width : {1, 26, 63, 64, 65, 130})
    {
        std::vector<CellState> row(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x)
            row[static_cast<std::size_t>(x)] = static_cast<CellState>((x * 7) % 26);
        CBitAges ages(width, 2);
        ages.LoadRow(1, row.data());
        std::vector<CellState> back(static_cast<std::size_t>(width) + 1, 99);
        ages.WriteRow(1, back.data());
        EXPECT_EQ(std::vector<CellState>(back.begin(), back.end() - 1), row) << width;
        EXPECT_EQ(back.back(), 99) << width << ": written past the row";
        ages.WriteRow(0, back.data());
        EXPECT_EQ(back[0], kCellEmpty) << width;
        EXPECT_EQ(ages.GetAge(width - 1, 1), row.back()) << width;
    }
}

// A lone cell dies, then ages one state a generation; the flag is raised by
// the steps from 12 to 13 up to 24 to 25, as the byte step raises it.
TEST(BitAgesTest, LoneCell_AgesAndRaisesTheFlagFromTwelve)
{
    CBitAges ages(3, 1);
    const std::vector<CellState> cells{kCellEmpty, kCellAlive, kCellEmpty};
    ages.LoadRow(0, cells.data());
    const std::uint64_t none = 0;
    for (int age = 1; age <= 27; ++age)
    {
        const bool fading = ages.AdvanceRow(0, &none);
        EXPECT_EQ(ages.GetAge(1, 0), std::min(age, 25)) << age;
        EXPECT_EQ(fading, age >= 13 && age <= 25) << age;
        EXPECT_EQ(ages.GetAge(0, 0), kCellEmpty);
    }
    const std::uint64_t middle = 2;
    EXPECT_FALSE(ages.AdvanceRow(0, &middle));
    EXPECT_EQ(ages.GetAge(1, 0), kCellAlive);
}

// A game built from and written back to a field with no cells.
TEST(BitGameEmptyTest, NoCells_NothingToStepOrWrite)
{
    CPlayfield none(0, 0, false);
    CBitGame game(none);
    EXPECT_EQ(game.Step().nPopulation, 0u);
    EXPECT_FALSE(game.Step().bFading);
    game.WriteCells(none);
    EXPECT_EQ(none.m_nPopulation, 0u);
}

// Stepped on bytes, then packed, then on bytes again, with the counters kept
// through RecordStep: the same game as stepped on bytes all the way.
TEST(BitGameSwitchTest, BytesThenPackedThenBytes_IsTheByteGame)
{
    const Shape shape{200, 90};
    const auto reference = RandomField(shape, 77);
    const auto switched = RandomField(shape, 77);
    CParallelExecutor pool(2);
    for (int generation = 1; generation <= 240; ++generation)
    {
        reference->Step();
        reference->SwapGenerations();
    }
    for (int generation = 1; generation <= 60; ++generation)
    {
        switched->Step();
        switched->SwapGenerations();
    }
    {
        CBitGame game(*switched);
        for (int generation = 61; generation <= 150; ++generation)
        {
            ReserveHistory(*switched);
            RecordStep(*switched, game.Step(pool).nPopulation);
        }
        game.WriteCells(*switched, &pool);
    }
    for (int generation = 151; generation <= 240; ++generation)
    {
        switched->Step();
        switched->SwapGenerations();
    }
    EXPECT_EQ(FirstDifference(*reference, *switched), "");
    EXPECT_EQ(switched->m_nGeneration, reference->m_nGeneration);
    EXPECT_EQ(switched->m_nPopulation, reference->m_nPopulation);
    EXPECT_EQ(switched->m_nMaxPopulation, reference->m_nMaxPopulation);
    EXPECT_EQ(switched->m_history, reference->m_history);
}

// Runs of a few generations each, byte steps and edits in between: the
// cells, the mirror, the counters and the history are those of the game
// stepped on bytes all the way.
TEST(BitGameRunTest, RunsBetweenByteStepsAndEdits_AreTheByteGame)
{
    const Shape shape{150, 70};
    auto make = [&]
    {
        auto field = std::make_unique<CPlayfield>(shape.width, shape.height, true);
        FillRandom(*field, 5);
        field->SyncBitmap();
        return field;
    };
    const auto reference = make();
    const auto field = make();
    auto byteSteps = [](CPlayfield& f, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            f.Step();
            f.UpdateBitmap();
            f.SwapGenerations();
        }
    };
    CParallelExecutor pool(2);
    CBitGameRun run;
    std::vector<bool> referenceFlags;
    std::vector<bool> runFlags;
    auto runFor = [&](int count, CParallelExecutor* p)
    {
        int left = count;
        const unsigned done = run.Run(*field, p,
                                      [&](const CBitGeneration& g)
                                      {
                                          runFlags.push_back(g.bFading);
                                          return --left > 0;
                                      });
        EXPECT_EQ(done, static_cast<unsigned>(count));
        for (int i = 0; i < count; ++i)
        {
            referenceFlags.push_back(reference->Step());
            reference->UpdateBitmap();
            reference->SwapGenerations();
        }
    };
    runFor(17, &pool);
    runFor(1, nullptr);
    runFor(30, &pool);
    byteSteps(*reference, 5);
    byteSteps(*field, 5);
    runFor(40, nullptr);
    reference->SetCell(3, 4, kCellAlive);
    field->SetCell(3, 4, kCellAlive);
    run.Forget();
    runFor(100, &pool);
    // An edit that leaves the population as it is, with no word of it: a
    // live cell moved to an empty place.
    auto find = [&](CellState state)
    {
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x)
                if (reference->m_current[y][x] == state)
                    return CPoint{x, y};
        return CPoint{-1, -1};
    };
    const CPoint from = find(kCellAlive);
    const CPoint to = find(kCellEmpty);
    ASSERT_GE(from.x, 0);
    ASSERT_GE(to.x, 0);
    for (CPlayfield* f : {reference.get(), field.get()})
    {
        f->SetCell(from.x, from.y, kCellEmpty);
        f->SetCell(to.x, to.y, kCellAlive);
    }
    runFor(100, &pool);
    // Another rule, then another topology, on the same cells.
    for (CPlayfield* f : {reference.get(), field.get()})
        f->m_rule = ParseRule("B36/S23").rule;
    runFor(30, &pool);
    for (CPlayfield* f : {reference.get(), field.get()})
        f->m_topology = CTopology::Wrapped;
    runFor(30, nullptr);

    EXPECT_EQ(FirstDifference(*reference, *field), "");
    EXPECT_EQ(runFlags, referenceFlags);
    EXPECT_EQ(field->m_nGeneration, reference->m_nGeneration);
    EXPECT_EQ(field->m_nPopulation, reference->m_nPopulation);
    EXPECT_EQ(field->m_nMaxPopulation, reference->m_nMaxPopulation);
    EXPECT_EQ(field->m_history, reference->m_history);
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x)
            ASSERT_EQ(field->m_bitmapRows[y][x], reference->m_bitmapRows[y][x])
                << "pixel " << x << ", " << y;
}

} // namespace
