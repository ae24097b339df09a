// Direct drawing of one-pixel lines and rectangle outlines that lie exactly on
// pixel centres, into a premultiplied 32-bit ARGB buffer (QImage's
// ARGB32_Premultiplied). The population chart draws its axes, grid lines and
// frame this way, at integer coordinates shifted by half a pixel; through
// QPainter each long line costs a hundred microseconds or more, here a span.
//
// The pixels are the ones QPainter's stroke of a solid one-pixel pen gives for
// the same shapes (the image render target falls back to QPainter for every
// other line):
// - antialiased, a line from a + 0.5 to b + 0.5 (a < b) along an axis covers
//   pixels a + 1 ... b - 1 fully and the end pixels a and b half (the flat
//   ends cut them in the middle); a rectangle outline is its four sides drawn
//   so, so that each corner pixel is blended twice at half coverage;
// - aliased, such a line sets pixels a + 1 ... b and a rectangle outline sets
//   its ring of pixels once each.
// Coverage scales the colour as the raster engine does (x * c / 255 rounded).
#pragma once

#include "platform/base/pixel_blend.h"

// Draws the line from (x1, y1) to (x2, y2), device pixels, stroke width 1,
// with the premultiplied colour `colour` blended source-over. Returns false
// and draws nothing unless the line is horizontal or vertical, not of zero
// length, and both of its ends lie on pixel centres (k + 0.5); pixels outside
// the buffer are left out.
bool DrawPixelAlignedLine(CPixelBuffer& buffer, double x1, double y1, double x2, double y2,
                          float strokeWidth, std::uint32_t colour, bool antialiased);

// Whether DrawPixelAlignedLine draws the line (it returns false otherwise).
bool IsPixelAlignedLine(double x1, double y1, double x2, double y2, float strokeWidth);

// Draws the outline of the rectangle (left, top, right, bottom), device
// pixels, stroke width 1, as QPainter's drawRect with that pen. Returns false
// and draws nothing unless all four edges lie on pixel centres and the
// rectangle is at least two pixels wide and high (QPainter treats smaller
// ones in its own way).
bool DrawPixelAlignedRectangle(CPixelBuffer& buffer, double left, double top, double right,
                               double bottom, float strokeWidth, std::uint32_t colour,
                               bool antialiased);
