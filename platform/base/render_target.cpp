/*
 * Creates brushes and text formats and keeps them in the target's own vectors. The raw pointers
 * handed out stay valid while the vectors grow, because each object has its own heap allocation.
 */
#include "platform/base/render_target.h"

#include <algorithm>

CD2DSolidColorBrush* CRenderTarget::CreateSolidColorBrush(BYTE r, BYTE g, BYTE b, BYTE a)
{
    m_brushes.push_back(std::make_unique<CD2DSolidColorBrush>(r, g, b, a));
    return m_brushes.back().get();
}

CD2DTextFormat* CRenderTarget::CreateTextFormat(const std::string& family, float size)
{
    m_textFormats.push_back(std::make_unique<CD2DTextFormat>(family, size));
    return m_textFormats.back().get();
}

void CRenderTarget::DestroyTextFormat(CD2DTextFormat* format)
{
    auto it = std::find_if(m_textFormats.begin(), m_textFormats.end(),
                           [format](const auto& p) { return p.get() == format; });
    // A pointer this target does not hold matches nothing and is left alone.
    if (it != m_textFormats.end())
        m_textFormats.erase(it);
}
