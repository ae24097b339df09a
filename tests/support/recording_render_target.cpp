/*
 * Turns each drawing call into a CRecordedCall appended to m_calls, so that tests can check what
 * was drawn, in what order and under which state, without any pixels. The draw methods go through
 * Append, or AppendBrushed when a brush is involved, and then fill in the fields their operation
 * has. The transform, antialias mode and unit mode are kept between calls and stamped on each
 * record. Text is measured by a fixed formula instead of a real font, which makes layout results
 * the same on every machine.
 */
#include "support/recording_render_target.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{

// Holds its own copies of the text and the format's values, so it stays usable after the caller's
// string view and format are gone. The metrics are worked out once, at construction.
class CRecordedTextLayout final : public CD2DTextLayout
{
public:
    CRecordedTextLayout(std::string_view text, const CD2DTextFormat& format, CD2DSizeF maxSize)
        : m_strText(text), m_maxSize(maxSize),
          m_metrics(CRecordingRenderTarget::LayoutMetrics(text, format, maxSize)),
          m_strFamily(format.Family()), m_fSize(format.Size()),
          m_alignment(format.GetTextAlignment())
    {
    }
    [[nodiscard]] DWriteTextMetrics GetMetrics() const override { return m_metrics; }
    [[nodiscard]] const std::string& Text() const override { return m_strText; }
    [[nodiscard]] CD2DSizeF MaxSize() const override { return m_maxSize; }

    // Not part of the CD2DTextLayout interface, which is why DrawTextLayout has to cast before it
    // can call this.
    void CopyFormatTo(CRecordedCall& call) const
    {
        call.fontFamily = m_strFamily;
        call.fontSize = m_fSize;
        call.alignment = m_alignment;
    }

private:
    std::string m_strText;
    CD2DSizeF m_maxSize;
    DWriteTextMetrics m_metrics;
    std::string m_strFamily;
    float m_fSize;
    DWriteTextAlignment m_alignment;
};

} // namespace

const char* RecordedOpName(RecordedOp op)
{
    switch (op)
    {
    case RecordedOp::BeginDraw:
        return "BeginDraw";
    case RecordedOp::EndDraw:
        return "EndDraw";
    case RecordedOp::SetUnitMode:
        return "SetUnitMode";
    case RecordedOp::Clear:
        return "Clear";
    case RecordedOp::FillEllipse:
        return "FillEllipse";
    case RecordedOp::DrawEllipse:
        return "DrawEllipse";
    case RecordedOp::FillRectangle:
        return "FillRectangle";
    case RecordedOp::DrawRectangle:
        return "DrawRectangle";
    case RecordedOp::DrawLine:
        return "DrawLine";
    case RecordedOp::DrawBitmap:
        return "DrawBitmap";
    case RecordedOp::CreateTextLayout:
        return "CreateTextLayout";
    case RecordedOp::DrawTextLayout:
        return "DrawTextLayout";
    case RecordedOp::SetTransform:
        return "SetTransform";
    case RecordedOp::SetAntialiasMode:
        return "SetAntialiasMode";
    }
    // Reached only by a value outside the cases above. Without a default label, compilers that
    // check enum switches can point out an operation that has no name here.
    return "?";
}

DWriteTextMetrics CRecordingRenderTarget::LayoutMetrics(std::string_view text,
                                                        const CD2DTextFormat& format,
                                                        CD2DSizeF maxSize)
{
    const float size = format.Size();
    DWriteTextMetrics m;
    m.width = size * 3.0f * float(text.size()) / 5.0f;
    m.height = size * 6.0f / 5.0f;
    switch (format.GetTextAlignment())
    {
    case DWriteTextAlignment::Leading:
        m.left = 0.0f;
        break;
    case DWriteTextAlignment::Center:
        // In a box 100 wide, a text 30 wide starts at 35 when centred and at 70 when trailing. A
        // text wider than the box gets a negative left.
        m.left = (maxSize.width - m.width) / 2.0f;
        break;
    case DWriteTextAlignment::Trailing:
        m.left = maxSize.width - m.width;
        break;
    }
    return m;
}

std::vector<CRecordedCall> CRecordingRenderTarget::CallsOf(RecordedOp op) const
{
    std::vector<CRecordedCall> out;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(out),
                 [op](const CRecordedCall& c) { return c.op == op; });
    return out;
}

std::size_t CRecordingRenderTarget::Count(RecordedOp op) const
{
    return std::size_t(std::count_if(m_calls.begin(), m_calls.end(),
                                     [op](const CRecordedCall& c) { return c.op == op; }));
}

// Stamps the record with the state in force now. Callers fill in the rest through the returned
// reference before they append again.
CRecordedCall& CRecordingRenderTarget::Append(RecordedOp op)
{
    CRecordedCall& call = m_calls.emplace_back();
    call.op = op;
    call.transform = m_transform;
    call.antialias = m_antialias;
    call.unitMode = m_unitMode;
    return call;
}

CRecordedCall& CRecordingRenderTarget::AppendBrushed(RecordedOp op,
                                                     const CD2DSolidColorBrush& brush)
{
    CRecordedCall& call = Append(op);
    // The pointer tells which brush object was used; the colour is copied beside it, so it stays
    // as it was at this call whatever happens to the brush later.
    call.brush = &brush;
    call.argb = brush.Argb();
    return call;
}

void CRecordingRenderTarget::BeginDraw()
{
    Append(RecordedOp::BeginDraw);
    m_bDrawing = true;
}

std::int32_t CRecordingRenderTarget::EndDraw()
{
    Append(RecordedOp::EndDraw);
    m_bDrawing = false;
    // A result set in m_nEndDrawResult is handed out once: after a value of -1, this call returns
    // -1 and the next one 0.
    return std::exchange(m_nEndDrawResult, 0);
}

void CRecordingRenderTarget::SetUnitMode(D2DUnitMode mode)
{
    // Stored before the append, so the record of the change itself already carries the new mode.
    // SetTransform and SetAntialiasMode keep the same order.
    m_unitMode = mode;
    Append(RecordedOp::SetUnitMode);
}

void CRecordingRenderTarget::Clear(BYTE r, BYTE g, BYTE b, BYTE a)
{
    // A temporary brush packs the four channels just as for brushed calls, so the colours compare
    // directly. The record gets no brush pointer, as the temporary dies here.
    Append(RecordedOp::Clear).argb = CD2DSolidColorBrush(r, g, b, a).Argb();
}

void CRecordingRenderTarget::FillEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush)
{
    AppendBrushed(RecordedOp::FillEllipse, brush).ellipse = e;
}

void CRecordingRenderTarget::DrawEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush,
                                         float strokeWidth)
{
    CRecordedCall& call = AppendBrushed(RecordedOp::DrawEllipse, brush);
    call.ellipse = e;
    call.strokeWidth = strokeWidth;
}

void CRecordingRenderTarget::FillRectangle(const CD2DRectF& r, const CD2DSolidColorBrush& brush)
{
    AppendBrushed(RecordedOp::FillRectangle, brush).rect = r;
}

void CRecordingRenderTarget::DrawRectangle(const CD2DRectF& r, const CD2DSolidColorBrush& brush,
                                           float strokeWidth)
{
    CRecordedCall& call = AppendBrushed(RecordedOp::DrawRectangle, brush);
    call.rect = r;
    call.strokeWidth = strokeWidth;
}

void CRecordingRenderTarget::DrawLine(CD2DPointF from, CD2DPointF to,
                                      const CD2DSolidColorBrush& brush, float strokeWidth)
{
    CRecordedCall& call = AppendBrushed(RecordedOp::DrawLine, brush);
    call.from = from;
    call.to = to;
    call.strokeWidth = strokeWidth;
}

void CRecordingRenderTarget::DrawBitmap(const CDibSection& bitmap, const CD2DRectF& dest,
                                        float opacity, D2DInterpolation interpolation)
{
    CRecordedCall& call = Append(RecordedOp::DrawBitmap);
    // Only the address is kept, not the pixels: a bitmap changed after this call shows its new
    // contents through the record.
    call.bitmap = &bitmap;
    call.rect = dest;
    call.opacity = opacity;
    call.interpolation = interpolation;
}

std::unique_ptr<CD2DTextLayout>
CRecordingRenderTarget::CreateTextLayout(std::string_view text, const CD2DTextFormat& format,
                                         CD2DSizeF maxSize)
{
    auto layout = std::make_unique<CRecordedTextLayout>(text, format, maxSize);
    CRecordedCall& call = Append(RecordedOp::CreateTextLayout);
    call.text = layout->Text();
    call.maxSize = maxSize;
    // The record and the returned layout share one set of metrics, so a test can compare what the
    // caller was told with what it drew.
    call.metrics = layout->GetMetrics();
    layout->CopyFormatTo(call);
    return layout;
}

void CRecordingRenderTarget::DrawTextLayout(CD2DPointF origin, const CD2DTextLayout& layout,
                                            const CD2DSolidColorBrush& brush)
{
    CRecordedCall& call = AppendBrushed(RecordedOp::DrawTextLayout, brush);
    // The origin is recorded as passed; the transform is stored beside it and not applied.
    call.from = origin;
    call.text = layout.Text();
    call.maxSize = layout.MaxSize();
    call.metrics = layout.GetMetrics();
    // A layout made by another target has no format to report.
    if (const auto* recorded = dynamic_cast<const CRecordedTextLayout*>(&layout))
        recorded->CopyFormatTo(call);
}

void CRecordingRenderTarget::SetTransform(const CD2DMatrix3x2F& m)
{
    // Replaces the previous matrix and is not multiplied with it.
    m_transform = m;
    Append(RecordedOp::SetTransform);
}

void CRecordingRenderTarget::SetAntialiasMode(D2DAntialiasMode mode)
{
    m_antialias = mode;
    Append(RecordedOp::SetAntialiasMode);
}
