// The speed steps of Faster and Slower, their texts and the flat-out meter.
#include "game/speed_steps.h"

#include <gtest/gtest.h>

namespace
{

TEST(SpeedStepsTest, FasterAndSlowerWalkTheSteps)
{
    struct Case
    {
        int interval, faster, slower;
    };
    const Case cases[] = {
        {5000, 2000, 5000},
        {2000, 1000, 5000},
        {1000, 400, 2000},
        {400, 200, 1000},
        {200, 100, 400},
        {100, 50, 200},
        {50, 30, 100},
        {30, kFlatOut, 50},
        {kFlatOut, kFlatOut, 30},
        // Intervals set in the options dialog between two steps.
        {45, 30, 50},
        {401, 400, 1000},
        {4999, 2000, 5000},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FasterInterval(c.interval), c.faster) << c.interval;
        EXPECT_EQ(SlowerInterval(c.interval), c.slower) << c.interval;
    }
}

TEST(SpeedStepsTest, EveryStepIsAnIntervalTheOptionsAllow)
{
    // Slower from flat out and then step by step visits every step in order.
    int interval = kFlatOut;
    for (const int step : kSpeedStepsMs)
    {
        interval = SlowerInterval(interval);
        EXPECT_EQ(interval, step);
        EXPECT_GE(interval, 30);
        EXPECT_LE(interval, 5000);
    }
}

TEST(SpeedStepsTest, Texts)
{
    EXPECT_EQ(SpeedText(400), "Speed: 400 ms per generation");
    EXPECT_EQ(SpeedText(kFlatOut), "Speed: as fast as possible");
    EXPECT_EQ(FlatOutRateText(411.6), "As fast as possible: 412 generations per second");
}

TEST(FlatOutMeterTest, BudgetAndRate)
{
    EXPECT_TRUE(CFlatOutMeter::ComputeAnother(0, 100, 200)); // always one
    EXPECT_TRUE(CFlatOutMeter::ComputeAnother(3, 100, 114));
    EXPECT_FALSE(CFlatOutMeter::ComputeAnother(3, 100, 115));
    CFlatOutMeter meter;
    meter.Restart(1000);
    EXPECT_FALSE(meter.Add(300, 1500));
    EXPECT_TRUE(meter.Add(300, 2000));
    EXPECT_DOUBLE_EQ(meter.Rate(), 600.0);
    EXPECT_FALSE(meter.Add(50, 2500));
    EXPECT_TRUE(meter.Add(75, 3250));
    EXPECT_DOUBLE_EQ(meter.Rate(), 100.0);
}

} // namespace
