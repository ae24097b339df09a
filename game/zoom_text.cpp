/*
 * Builds the zoom message from the view's transform: the cell size at the fit zoom, else the pitch
 * relative to that zoom.
 */
#include "game/zoom_text.h"

#include "render/view_transform.h"

#include <cmath>
#include <cstdio>

namespace
{

const char* const kTimes = "\u00d7";

std::string Rounded(double v)
{
    return std::to_string(std::lround(v));
}

std::string Factor(double f)
{
    // 2.46 gives "2.5", but 2.04 rounds to 2.0 and gives "2", and 9.96 gives "10".
    const double tenths = std::round(f * 10.0) / 10.0;
    if (f >= 10.0 || tenths == std::round(tenths))
        return std::to_string(std::lround(f));
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", tenths);
    return text;
}

} // namespace

std::string ZoomText(const CViewTransform& view)
{
    if (view.IsFit())
    {
        const CRect& client = view.Client();
        // A lattice of n cells has n + 1 gaps: 800 px over 39 columns are 20 px each.
        const std::string x = Rounded(double(client.Width()) / (view.Columns() + 1.0));
        const std::string y = Rounded(double(client.Height()) / (view.Rows() + 1.0));
        const std::string size = x == y ? x : x + " " + kTimes + " " + y;
        return "Whole field (" + size + " px a cell)";
    }
    const double fit = view.FitPitch();
    // A fit pitch of zero can't be divided by; the factor is then 1.
    const std::string factor = fit > 0.0 ? Factor(view.Pitch() / fit) : "1";
    return "Zoom " + factor + " " + kTimes + " (" + Rounded(view.Pitch()) + " px a cell)";
}
