// A render target that draws nothing and records every call with its
// arguments, for tests that check what was drawn, in which order and where.
//
// Each call appends one CRecordedCall to Calls(); the fields a call does not
// use keep their defaults. Every record also carries the transform and the
// antialias mode in effect when the call was made. GetTransform answers what
// SetTransform last set (identity at first); GetDpi answers SetDpi's value
// (96 x 96 at first); the antialias mode starts per-primitive.
//
// Text layouts use a fixed, font-free metric so that tests can compute the
// expected numbers (see LayoutMetrics): with n the number of characters
// (bytes) of the text, s the format's size and maxW the layout box's width,
//   width  = s * 3 * n / 5        (each character 0.6 s wide)
//   height = s * 6 / 5            (one line, 1.2 s high)
//   top    = 0
//   left   = 0 for leading alignment, (maxW - width) / 2 for centred,
//            maxW - width for trailing (negative when the text is wider).
// All in single-precision float, evaluated left to right as written.
#pragma once

#include "platform/base/render_target.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class RecordedOp
{
    BeginDraw,
    EndDraw,
    SetUnitMode,
    Clear,
    FillEllipse,
    DrawEllipse,
    FillRectangle,
    DrawRectangle,
    DrawLine,
    DrawBitmap,
    CreateTextLayout,
    DrawTextLayout,
    SetTransform,
    SetAntialiasMode,
};

// Name of an op ("DrawLine"), for failure messages.
const char* RecordedOpName(RecordedOp op);

struct CRecordedCall
{
    RecordedOp op = RecordedOp::BeginDraw;
    // FillRectangle, DrawRectangle: the rectangle; DrawBitmap: the destination.
    CD2DRectF rect;
    // FillEllipse, DrawEllipse.
    CD2DEllipse ellipse;
    // DrawLine: from and to. DrawTextLayout: the origin in `from`.
    CD2DPointF from;
    CD2DPointF to;
    // The brush of a drawing call and its colour at the time of the call
    // (0xAARRGGBB); Clear: the colour cleared to, brush null.
    const CD2DSolidColorBrush* brush = nullptr;
    std::uint32_t argb = 0;
    // DrawEllipse, DrawRectangle, DrawLine.
    float strokeWidth = 0.0f;
    // DrawBitmap.
    const CDibSection* bitmap = nullptr;
    float opacity = 0.0f;
    D2DInterpolation interpolation = D2DInterpolation::NearestNeighbor;
    // CreateTextLayout, DrawTextLayout: the layout's text, box, metrics and
    // the format it was made with (family, size, alignment copied).
    std::string text;
    CD2DSizeF maxSize;
    DWriteTextMetrics metrics;
    std::string fontFamily;
    float fontSize = 0.0f;
    DWriteTextAlignment alignment = DWriteTextAlignment::Leading;
    // SetTransform: the transform set; every other call: the one in effect.
    CD2DMatrix3x2F transform;
    // SetAntialiasMode: the mode set; every other call: the one in effect.
    D2DAntialiasMode antialias = D2DAntialiasMode::PerPrimitive;
    // SetUnitMode.
    D2DUnitMode unitMode = D2DUnitMode::Dips;
};

class CRecordingRenderTarget : public CRenderTarget
{
public:
    CRecordingRenderTarget() = default;

    // The metrics a layout of `text` in `format` with box `maxSize` gets.
    [[nodiscard]] static DWriteTextMetrics
    LayoutMetrics(std::string_view text, const CD2DTextFormat& format, CD2DSizeF maxSize);

    [[nodiscard]] const std::vector<CRecordedCall>& Calls() const { return m_calls; }
    // Copies of the records of one kind, in order.
    [[nodiscard]] std::vector<CRecordedCall> CallsOf(RecordedOp op) const;
    [[nodiscard]] std::size_t Count(RecordedOp op) const;
    // Forgets the recorded calls; transform, DPI and modes stay.
    void ClearLog() { m_calls.clear(); }

    void SetDpi(float x, float y) { m_dpi = {x, y}; }
    // What the next EndDraw returns (0 at first).
    void SetEndDrawResult(std::int32_t hr) { m_nEndDrawResult = hr; }
    [[nodiscard]] D2DUnitMode GetUnitMode() const { return m_unitMode; }
    // Whether BeginDraw was called without its EndDraw yet.
    [[nodiscard]] bool IsDrawing() const { return m_bDrawing; }

    void BeginDraw() override;
    std::int32_t EndDraw() override;
    void SetUnitMode(D2DUnitMode mode) override;

    void Clear(BYTE r, BYTE g, BYTE b, BYTE a) override;
    void FillEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush) override;
    void DrawEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush,
                     float strokeWidth = 1.0f) override;
    void FillRectangle(const CD2DRectF& r, const CD2DSolidColorBrush& brush) override;
    void DrawRectangle(const CD2DRectF& r, const CD2DSolidColorBrush& brush,
                       float strokeWidth = 1.0f) override;
    void DrawLine(CD2DPointF from, CD2DPointF to, const CD2DSolidColorBrush& brush,
                  float strokeWidth = 1.0f) override;
    void DrawBitmap(const CDibSection& bitmap, const CD2DRectF& dest, float opacity,
                    D2DInterpolation interpolation) override;

    [[nodiscard]] std::unique_ptr<CD2DTextLayout> CreateTextLayout(std::string_view text,
                                                                   const CD2DTextFormat& format,
                                                                   CD2DSizeF maxSize) override;
    void DrawTextLayout(CD2DPointF origin, const CD2DTextLayout& layout,
                        const CD2DSolidColorBrush& brush) override;

    [[nodiscard]] CD2DMatrix3x2F GetTransform() const override { return m_transform; }
    void SetTransform(const CD2DMatrix3x2F& m) override;
    [[nodiscard]] CD2DSizeF GetDpi() const override { return m_dpi; }
    [[nodiscard]] D2DAntialiasMode GetAntialiasMode() const override { return m_antialias; }
    void SetAntialiasMode(D2DAntialiasMode mode) override;

private:
    // A record of `op` stamped with the current transform and antialias mode.
    CRecordedCall& Append(RecordedOp op);
    CRecordedCall& AppendBrushed(RecordedOp op, const CD2DSolidColorBrush& brush);

    std::vector<CRecordedCall> m_calls;
    CD2DMatrix3x2F m_transform;
    CD2DSizeF m_dpi{96.0f, 96.0f};
    D2DAntialiasMode m_antialias = D2DAntialiasMode::PerPrimitive;
    D2DUnitMode m_unitMode = D2DUnitMode::Dips;
    std::int32_t m_nEndDrawResult = 0;
    bool m_bDrawing = false;
};
