// The words the message pane shows for the view's zoom.
#pragma once

#include <string>

class CViewTransform;

// "Zoom 2.5 × (27 px a cell)" for a zoomed view: the pitch against the fit
// zoom's (one decimal below 10 unless whole, whole from 10 on) and the pitch
// in device pixels, rounded. At the fit zoom "Whole field (21 × 15 px a
// cell)", with the two gaps of its lattice ("(13 px a cell)" when they round
// alike). UTF-8.
[[nodiscard]] std::string ZoomText(const CViewTransform& view);
