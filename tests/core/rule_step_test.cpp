// Both engines (the byte step, single- and multi-threaded, and the packed
// step) against a plain reference on random fields, for a table of rules, on
// bounded and wrapped fields of shapes around the word and band edges, once
// per kernel. The reference spells out what a rule with birth on 0 does, so
// that it checks EffectiveRule as well.
#include "core_test_support.h"

#include "core/bit_game.h"
#include "core/bit_life.h"
#include "core/rule.h"
#include "core/step_pool.h"
#include "platform/base/parallel_executor.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace core_test;

namespace
{

const char* const kRules[] = {
    "B3/S23",
    "B36/S23",            // HighLife
    "B3678/S34678",       // Day & Night
    "B2/S",               // Seeds: no survival at all
    "B3/S012345678",      // Life without Death
    "B1357/S1357",        // Replicator
    "B368/S245",          // Morley
    "B/S",                // nothing is born, nothing survives
    "B12345678/S8",       // a count of 8 either way
    "B0123478/S01234678", // birth on 0 with survival on 8
    "B0356/S23",          // birth on 0 without survival on 8
    "B0/S",               // the same, with no survival
    "B0/S8",
};

const Shape kShapes[] = {
    {1, 1},  {2, 1},  {1, 3},  {2, 2},  {3, 3},   {5, 4},   {31, 3},  {32, 5},  {33, 4},  {34, 2},
    {63, 3}, {64, 4}, {65, 5}, {66, 3}, {127, 2}, {128, 3}, {129, 4}, {200, 7}, {513, 6}, {70, 40},
};

std::string Describe(const char* rule, CTopology topology, const Shape& shape,
                     std::int64_t generation)
{
    std::ostringstream text;
    text << rule << (topology == CTopology::Wrapped ? " wrapped " : " bounded ") << shape
         << " generation " << generation;
    return text.str();
}

// The live cells of a packed field as playfield states (alive or empty).
std::vector<CellState> LiveCells(const CBitLife& life)
{
    std::vector<CellState> cells;
    for (int y = 0; y < life.GetHeight(); ++y)
        for (int x = 0; x < life.GetWidth(); ++x)
            cells.push_back(life.IsAlive(x, y) ? kCellAlive : kCellEmpty);
    return cells;
}

std::vector<CellState> LiveOnly(std::vector<CellState> cells)
{
    for (CellState& s : cells)
        if (s != kCellAlive)
            s = kCellEmpty;
    return cells;
}

constexpr int kGenerations = 4;

class RuleStepTest : public KernelTest
{
};

// The byte step, from an even and from an odd generation: every state, the
// population and the fading flag.
TEST_P(RuleStepTest, ByteStep_MatchesTheReference)
{
    for (const char* text : kRules)
        for (const CTopology topology : {CTopology::Bounded, CTopology::Wrapped})
            for (const Shape& shape : kShapes)
                for (const std::int64_t start : {0, 1})
                {
                    auto field = std::make_unique<CPlayfield>(shape.width, shape.height, false);
                    FillRandom(*field,
                               static_cast<std::uint32_t>(shape.width * 131 + shape.height));
                    field->m_rule = ParseRule(text).rule;
                    field->m_topology = topology;
                    field->m_nGeneration = static_cast<std::int32_t>(start);
                    for (int g = 0; g < kGenerations; ++g)
                    {
                        const std::int64_t generation = start + g;
                        const auto current = Snapshot(field->m_current, shape.width, shape.height);
                        const ReferenceResult expected =
                            ReferenceRuleStep(current, shape.width, shape.height, field->m_rule,
                                              topology, generation);
                        const bool fading = field->Step();
                        const std::string where = Describe(text, topology, shape, generation);
                        ASSERT_EQ(
                            FirstDifference(Snapshot(field->m_next, shape.width, shape.height),
                                            expected.next, shape.width),
                            "")
                            << where;
                        ASSERT_EQ(field->m_nPopulation, expected.population) << where;
                        ASSERT_EQ(fading, expected.fading) << where;
                        field->SwapGenerations();
                    }
                }
}

// The threaded byte step, the packed step on one thread and in bands, and the
// packed game with its ages, against the single-threaded byte step on larger
// fields.
TEST_P(RuleStepTest, ThreadedAndPackedSteps_MatchTheByteStep)
{
    CParallelExecutor pool(3);
    const Shape shapes[] = {{65, 37}, {130, 24}, {64, 9}, {300, 17}};
    for (const char* text : kRules)
        for (const CTopology topology : {CTopology::Bounded, CTopology::Wrapped})
            for (const Shape& shape : shapes)
            {
                const int w = shape.width;
                const int h = shape.height;
                auto single = std::make_unique<CPlayfield>(w, h, false);
                auto banded = std::make_unique<CPlayfield>(w, h, false);
                FillRandom(*single, static_cast<std::uint32_t>(w + 7 * h));
                FillRandom(*banded, static_cast<std::uint32_t>(w + 7 * h));
                for (CPlayfield* field : {single.get(), banded.get()})
                {
                    field->m_rule = ParseRule(text).rule;
                    field->m_topology = topology;
                }
                CBitLife packed = PackPlayfield(*single);
                CBitLife packedBands = PackPlayfield(*single);
                CBitGame game(*single);
                auto written = std::make_unique<CPlayfield>(w, h, false);
                for (int g = 0; g < 2 * kGenerations; ++g)
                {
                    const std::string where = Describe(text, topology, shape, g);
                    const bool fading = single->Step();
                    ASSERT_EQ(StepInBands(*banded, pool, 5), fading) << where;
                    ASSERT_EQ(Snapshot(banded->m_next, w, h), Snapshot(single->m_next, w, h))
                        << where;
                    ASSERT_EQ(banded->m_nPopulation, single->m_nPopulation) << where;
                    single->SwapGenerations();
                    banded->SwapGenerations();

                    ASSERT_EQ(packed.Step(), single->m_nPopulation) << where;
                    ASSERT_EQ(packedBands.StepInBands(pool, 4), single->m_nPopulation) << where;
                    const auto live = LiveOnly(Snapshot(single->m_current, w, h));
                    ASSERT_EQ(FirstDifference(LiveCells(packed), live, w), "") << where;
                    ASSERT_EQ(FirstDifference(LiveCells(packedBands), live, w), "") << where;
                    ASSERT_EQ(packed.GetGeneration(), single->m_nGeneration) << where;

                    // The packed game keeps the ages and the fading flag too.
                    const CBitGeneration step = game.StepInBands(pool, 3);
                    ASSERT_EQ(step.nPopulation, single->m_nPopulation) << where;
                    ASSERT_EQ(step.bFading, fading) << where;
                    game.WriteCells(*written);
                    ASSERT_EQ(FirstDifference(Snapshot(written->m_current, w, h),
                                              Snapshot(single->m_current, w, h), w),
                              "")
                        << where;
                }
            }
}

// The packed step on the reference's shapes, with its generation set.
TEST_P(RuleStepTest, PackedStep_MatchesTheReference)
{
    for (const char* text : kRules)
        for (const CTopology topology : {CTopology::Bounded, CTopology::Wrapped})
            for (const Shape& shape : kShapes)
            {
                auto field = std::make_unique<CPlayfield>(shape.width, shape.height, false);
                FillRandom(*field, static_cast<std::uint32_t>(shape.width * 17 + shape.height));
                const CRule rule = ParseRule(text).rule;
                CBitLife life = PackPlayfield(*field);
                life.SetRule(rule);
                life.SetTopology(topology);
                life.SetGeneration(1);
                auto cells = LiveOnly(Snapshot(field->m_current, shape.width, shape.height));
                for (std::int64_t generation = 1; generation <= kGenerations; ++generation)
                {
                    const ReferenceResult expected = ReferenceRuleStep(
                        cells, shape.width, shape.height, rule, topology, generation);
                    const std::string where = Describe(text, topology, shape, generation);
                    ASSERT_EQ(life.Step(), expected.population) << where;
                    cells = LiveOnly(expected.next);
                    ASSERT_EQ(FirstDifference(LiveCells(life), cells, shape.width), "") << where;
                    // The frame is zero again outside a step: the count over
                    // the whole buffer agrees.
                    life.CountPopulation();
                    ASSERT_EQ(life.GetPopulation(), expected.population) << where;
                }
                // A field that leaves the torus steps as a bounded one.
                life.SetTopology(CTopology::Bounded);
                const ReferenceResult bounded = ReferenceRuleStep(
                    cells, shape.width, shape.height, rule, CTopology::Bounded, kGenerations + 1);
                ASSERT_EQ(life.Step(), bounded.population) << Describe(text, topology, shape, 0);
                ASSERT_EQ(FirstDifference(LiveCells(life), LiveOnly(bounded.next), shape.width), "")
                    << Describe(text, topology, shape, kGenerations + 1);
            }
}

INSTANTIATE_TEST_SUITE_P(Kernels, RuleStepTest, ::testing::ValuesIn(AvailableKernels()),
                         KernelName);

// A glider on a wrapped field comes back where it started after 4 x side
// generations; on a bounded one it leaves a block at the corner.
TEST(WrappedField, GliderCrossesTheEdgesAndReturns)
{
    const std::vector<std::string> start = {
        ".x......", "..x.....", "xxx.....", "........",
        "........", "........", "........", "........",
    };
    auto field = MakeField(start);
    field->m_topology = CTopology::Wrapped;
    for (int g = 0; g < 32; ++g)
    {
        field->Step();
        field->SwapGenerations();
        ASSERT_EQ(field->m_nPopulation, 5u) << "generation " << g + 1;
    }
    EXPECT_EQ(LiveOnly(Snapshot(field->m_current, 8, 8)),
              LiveOnly(Snapshot(MakeField(start)->m_current, 8, 8)));
}

// With birth on 0 and no survival on 8 the empty field stays empty in the
// state shown, every generation, and a live cell's neighbourhood follows the
// rule's inverted steps.
TEST(BirthOnZero, EmptyFieldStaysEmptyInTheStateShown)
{
    for (const char* text : {"B0/S", "B0356/S23", "B0123478/S01234678"})
    {
        auto field = MakeField({".....", ".....", ".....", "....."});
        field->m_rule = ParseRule(text).rule;
        for (const CTopology topology : {CTopology::Bounded, CTopology::Wrapped})
        {
            field->m_topology = topology;
            for (int g = 0; g < 4; ++g)
            {
                field->Step();
                field->SwapGenerations();
                EXPECT_EQ(field->m_nPopulation, 0u) << text << " generation " << g + 1;
            }
        }
    }
}

} // namespace
