// The recording target that the drawing tests rely on: what it records and
// the text metric its layouts promise.
#include "support/recording_render_target.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A text with its format and box width, and the metrics expected of its layout.
struct MetricCase
{
    const char* text;
    DWriteTextAlignment alignment;
    float size;
    float maxWidth;
    float left;
    float width;
    float height;
};

TEST(RecordingRenderTarget, LayoutMetrics_FixedAdvanceAlignedInTheBox)
{
    const MetricCase cases[] = {
        {"2400", DWriteTextAlignment::Leading, 10, 100, 0, 24, 12},
        {"2400", DWriteTextAlignment::Center, 10, 100, 38, 24, 12},
        {"2400", DWriteTextAlignment::Trailing, 10, 100, 76, 24, 12},
        {"", DWriteTextAlignment::Center, 10, 100, 50, 0, 12},
        {"12345", DWriteTextAlignment::Trailing, 10, 20, -10, 30, 12},
        {"20", DWriteTextAlignment::Leading, 14, 50, 0, 16.8f, 16.8f},
    };
    CRecordingRenderTarget target;
    for (const MetricCase& c : cases)
    {
        CD2DTextFormat* format = target.CreateTextFormat("Arial", c.size);
        // Set before the layout is made, as the layout takes its alignment from the format.
        format->SetTextAlignment(c.alignment);
        const auto layout = target.CreateTextLayout(c.text, *format, {c.maxWidth, 30});
        const DWriteTextMetrics m = layout->GetMetrics();
        // Compared with a tolerance because 16.8, two characters at size 14, has no exact float.
        EXPECT_FLOAT_EQ(m.left, c.left) << '"' << c.text << "\" size " << c.size;
        EXPECT_FLOAT_EQ(m.width, c.width) << '"' << c.text << "\" size " << c.size;
        EXPECT_FLOAT_EQ(m.height, c.height) << '"' << c.text << "\" size " << c.size;
        EXPECT_EQ(m.top, 0.0f);
        EXPECT_EQ(layout->Text(), c.text);
        EXPECT_EQ(layout->MaxSize(), (CD2DSizeF{c.maxWidth, 30}));
    }
}

TEST(RecordingRenderTarget, RecordsCallsWithTheStateInEffect)
{
    CRecordingRenderTarget target;
    const CD2DSolidColorBrush* red = target.CreateSolidColorBrush(255, 0, 0, 128);
    const CD2DMatrix3x2F shift{1, 0, 0, 1, 0.5f, 0.5f};

    target.BeginDraw();
    EXPECT_TRUE(target.IsDrawing());
    target.SetAntialiasMode(D2DAntialiasMode::Aliased);
    target.SetTransform(shift);
    target.DrawLine({1, 2}, {3, 4}, *red, 2.0f);
    // Changed after the line was drawn: the line's record must keep the shift, and the ellipse
    // must get the identity.
    target.SetTransform(CD2DMatrix3x2F::Identity());
    target.FillEllipse({{5, 6}, 7, 8}, *red);
    target.Clear(255, 255, 255, 255);
    // Sets the answer of the next EndDraw only; the second call returns 0 again, and both calls
    // are recorded.
    target.SetEndDrawResult(D2DERR_RECREATE_TARGET);
    EXPECT_EQ(target.EndDraw(), D2DERR_RECREATE_TARGET);
    EXPECT_EQ(target.EndDraw(), 0); // the answer is given once
    EXPECT_FALSE(target.IsDrawing());

    const auto lines = target.CallsOf(RecordedOp::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, (CD2DPointF{1, 2}));
    EXPECT_EQ(lines[0].to, (CD2DPointF{3, 4}));
    EXPECT_EQ(lines[0].strokeWidth, 2.0f);
    EXPECT_EQ(lines[0].brush, red);
    // The alpha is in the top byte: 128 is 0x80, followed by red, green and blue.
    EXPECT_EQ(lines[0].argb, 0x80FF0000u);
    EXPECT_EQ(lines[0].transform, shift);
    EXPECT_EQ(lines[0].antialias, D2DAntialiasMode::Aliased);

    const auto fills = target.CallsOf(RecordedOp::FillEllipse);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].ellipse, (CD2DEllipse{{5, 6}, 7, 8}));
    EXPECT_EQ(fills[0].transform, CD2DMatrix3x2F::Identity());
    EXPECT_EQ(target.CallsOf(RecordedOp::Clear).at(0).argb, 0xFFFFFFFFu);
    EXPECT_EQ(target.Calls().front().op, RecordedOp::BeginDraw);
    EXPECT_EQ(target.Count(RecordedOp::EndDraw), 2u);
}

TEST(RecordingRenderTarget, ClearLog_KeepsTransformDpiAndModes)
{
    CRecordingRenderTarget target;
    // The state of a new target, which the chart tests count on: at 96 dpi the label font is 10.
    EXPECT_EQ(target.GetDpi(), (CD2DSizeF{96, 96}));
    EXPECT_EQ(target.GetAntialiasMode(), D2DAntialiasMode::PerPrimitive);
    const CD2DMatrix3x2F t{2, 0, 0, 2, 3, 4};
    target.SetTransform(t);
    // Different values for x and y, so that swapping them would show.
    target.SetDpi(144, 120);
    target.SetAntialiasMode(D2DAntialiasMode::Aliased);
    target.SetUnitMode(D2DUnitMode::Pixels);
    // Empties the list of calls and nothing else, so a test can set the target up first and then
    // clear the log.
    target.ClearLog();
    EXPECT_TRUE(target.Calls().empty());
    EXPECT_EQ(target.GetTransform(), t);
    EXPECT_EQ(target.GetDpi(), (CD2DSizeF{144, 120}));
    EXPECT_EQ(target.GetAntialiasMode(), D2DAntialiasMode::Aliased);
    EXPECT_EQ(target.GetUnitMode(), D2DUnitMode::Pixels);
}

} // namespace
