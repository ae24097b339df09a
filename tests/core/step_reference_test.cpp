// The step against the plain reference rule on random fields of many shapes,
// generation after generation, byte for byte, once per interior kernel.
#include "core_test_support.h"

#include "platform/base/cpu_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace core_test;

namespace
{

struct Shape
{
    int width;
    int height;
    int generations;
};

std::ostream& operator<<(std::ostream& out, const Shape& shape)
{
    return out << shape.width << " x " << shape.height;
}

// Steps `field` for the shape's generations and checks each one against the
// reference: every byte of m_next, the population, the history, the maximum,
// the flag, and the bitmap mirror after UpdateBitmap.
void CheckAgainstReference(CPlayfield& field, const Shape& shape)
{
    const int w = shape.width;
    const int h = shape.height;
    std::vector<std::uint32_t> history = field.m_history;
    // The mirror a correct UpdateBitmap keeps: the last state other than 25.
    std::vector<BYTE> mirror;
    if (field.m_hBitmap != nullptr)
        for (int y = 0; y < h; ++y)
            mirror.insert(mirror.end(), field.m_bitmapRows[y], field.m_bitmapRows[y] + w);
    for (int generation = 1; generation <= shape.generations; ++generation)
    {
        const auto current = Snapshot(field.m_current, w, h);
        const ReferenceResult expected = ReferenceStep(current, w, h);
        const bool fading = field.Step();
        history.push_back(expected.population);

        ASSERT_EQ(FirstDifference(Snapshot(field.m_next, w, h), expected.next, w), "")
            << shape << " generation " << generation;
        ASSERT_EQ(Snapshot(field.m_current, w, h), current) << shape << " changed m_current";
        ASSERT_EQ(field.m_nPopulation, expected.population) << shape << " gen " << generation;
        ASSERT_EQ(fading, expected.fading) << shape << " generation " << generation;
        ASSERT_EQ(field.m_nGeneration, generation) << shape;
        ASSERT_EQ(field.m_history, history) << shape << " generation " << generation;
        ASSERT_EQ(field.m_nMaxPopulation, *std::max_element(history.begin(), history.end()))
            << shape;

        if (field.m_hBitmap != nullptr)
        {
            field.UpdateBitmap();
            for (std::size_t i = 0; i < mirror.size(); ++i)
                if (expected.next[i] != kCellEmpty)
                    mirror[i] = expected.next[i];
            std::vector<BYTE> pixels;
            for (int y = 0; y < h; ++y)
                pixels.insert(pixels.end(), field.m_bitmapRows[y], field.m_bitmapRows[y] + w);
            ASSERT_EQ(FirstDifference(pixels, mirror, w), "")
                << shape << " mirror, generation " << generation;
        }
        field.SwapGenerations();
    }
}

class StepReferenceTest : public KernelTest
{
};

TEST_P(StepReferenceTest, RandomFieldsOfManyShapes_MatchTheReferenceEveryGeneration)
{
    // Edge shapes, odd widths, widths around the 32-cell blocks and the
    // 1024-cell stretches of the kernels, and the largest field.
    const std::vector<Shape> shapes = {
        {1, 1, 8},      {1, 9, 12},      {9, 1, 12},    {1, 40, 12},   {40, 1, 12},   {2, 2, 8},
        {2, 7, 12},     {7, 2, 12},      {3, 3, 30},    {3, 40, 30},   {7, 5, 40},    {33, 17, 80},
        {34, 6, 60},    {35, 6, 60},     {36, 9, 60},   {63, 11, 60},  {64, 11, 60},  {65, 11, 60},
        {97, 23, 60},   {1025, 4, 20},   {1026, 4, 20}, {1027, 5, 20}, {1058, 3, 20}, {2049, 3, 12},
        {257, 181, 30}, {2500, 2500, 3},
    };
    std::uint32_t seed = 1;
    for (const Shape& shape : shapes)
    {
        for (bool withBitmap : {false, true})
        {
            CPlayfield field(shape.width, shape.height, withBitmap);
            FillRandom(field, seed);
            SCOPED_TRACE(::testing::Message()
                         << shape << " seed " << seed << " bitmap " << withBitmap);
            CheckAgainstReference(field, shape);
            ++seed;
            if (HasFatalFailure())
                return;
            if (shape.width * shape.height > 1000000)
                break; // the largest field once, with no mirror
        }
    }
}

TEST_P(StepReferenceTest, SeededField_MatchesTheReferenceOverManyGenerations)
{
    // A normally seeded field runs into gliders, still lifes, oscillators and
    // long fading trails; after a few hundred generations every state has
    // occurred many times.
    for (const Shape& shape : {Shape{200, 150, 400}, Shape{61, 47, 600}})
    {
        CPlayfield field(shape.width, shape.height, true);
        field.Seed(0);
        SCOPED_TRACE(::testing::Message() << shape);
        CheckAgainstReference(field, shape);
        if (HasFatalFailure())
            return;
    }
}

TEST_P(StepReferenceTest, SettledField_ReturnsFalseLikeTheReference)
{
    // Blocks and blinkers only: once the dead cells have faded out, the flag
    // stays clear.
    auto field = MakeField(PadRight({"", ".xx......x....", ".xx......x....", ".........x....", "",
                                     "....xx........", "....xx....xxx.", "", ""},
                                    70));
    const Shape shape{70, 9, 60};
    CheckAgainstReference(*field, shape);
    EXPECT_FALSE(field->Step());
}

INSTANTIATE_TEST_SUITE_P(Kernels, StepReferenceTest, ::testing::ValuesIn(AvailableKernels()),
                         KernelName);

} // namespace
