// The view transform: where each cell lies in the client rectangle at the
// current zoom and pan, its inverse (which cell a device point is on), the
// cells a zoomed frame has to draw, and the cells a mouse drag passes over.
//
// At the fit zoom (the state after Fit, a new game or a loaded file) the
// transform is exactly the cell lattice of cell_lattice.h: the whole field
// fills the client rectangle, one gap of margin on each side, and the cells
// are square only when the window's proportions match the field's.
//
// Zoomed in, both axes share one pitch p (device pixels from one cell centre
// to the next), so the cells are square. Along an axis a field position u, in
// pitches, lies at device x = origin + offset + u * p; the centre of cell k is
// at u = k + 1, rounded to the nearest pixel, so the field's cells cover
// u in [0.5, count + 0.5) and the margin box [0, count + 1) keeps the fit
// lattice's margin of one gap. Zooming in starts from the fit lattice's
// smaller gap p0 and multiplies the pitch by kZoomStepFactor per step; a
// pitch at or below p0 is the fit zoom again.
//
// Pan: along an axis whose margin box is shorter than the client extent the
// field is centred; along a longer one the offset is held so that at most a
// quarter of the client extent shows the outside of the field.
//
// All device values are pixels of the client rectangle given to SetLayout.
// Pure arithmetic: no window, no drawing.
#pragma once

#include "platform/base/geometry.h"

#include <optional>
#include <vector>

class CViewTransform
{
public:
    // Pitch ratio of one zoom step (wheel notch or key press).
    static constexpr double kZoomStepFactor = 1.2599210498948732; // 2^(1/3)
    // Zooming in stops once a step would make a cell larger than this.
    static constexpr double kMaxPitch = 256.0;

    // Sets the client rectangle and the field's size. Keeps the zoom (pitch)
    // and the field point at the client's centre; a pitch the new layout's
    // fit gap reaches becomes the fit zoom, and so does another field size.
    // An empty client leaves a zoomed transform as it is.
    void SetLayout(const CRect& client, int columns, int rows);
    // Back to the fit zoom (no pan).
    void Fit();

    [[nodiscard]] bool IsFit() const { return m_fPitch <= 0.0; }
    // The zoomed pitch, or 0 at the fit zoom.
    [[nodiscard]] double Pitch() const { return m_fPitch; }
    // The fit lattice's smaller gap, where zooming in starts.
    [[nodiscard]] double FitPitch() const;
    [[nodiscard]] const CRect& Client() const { return m_client; }
    [[nodiscard]] int Columns() const { return m_x.count; }
    [[nodiscard]] int Rows() const { return m_y.count; }

    // Framing a pattern: the margin of cells kept around its live cells, and
    // the largest pitch a framing zooms to.
    static constexpr int kFrameMargin = 3;
    static constexpr double kMaxFramePitch = 32.0;
    // Zooms so that the cells [cells.left, cells.right) x [cells.top,
    // cells.bottom), with kFrameMargin cells around them, fill the client
    // with square cells, centred there (as the pan rule allows), at a pitch
    // of at most kMaxFramePitch; where that pitch is no more than the fit
    // gap, and for an empty box, the fit zoom. Returns whether the picture
    // changed.
    bool Frame(const CRect& cells);
    // Frame(cells) for a field of `columns` x `rows`: at once when the
    // transform is laid out for such a field in a client with an area, else
    // at the first SetLayout that gives it one (a pattern opened before its
    // window is shown). Fit drops a framing still to come.
    void FrameWhenLaidOut(const CRect& cells, int columns, int rows);

    // Zooms by `steps` (positive in, negative out) keeping the field point
    // under `anchor` (device pixels) where it is. Returns whether the zoom
    // changed; at the fit zoom zooming out and at kMaxPitch zooming in do
    // nothing.
    bool ZoomAt(int steps, CPoint anchor);
    // Zooms around the client's centre.
    bool ZoomCentred(int steps);
    // Moves the picture by (dx, dy) device pixels, held by the pan rule.
    // Returns whether it moved; at the fit zoom nothing pans.
    bool PanBy(int dx, int dy);

    // Device centre of column k / row i; defined for every k and i (cells
    // beyond the field continue the lattice), non-decreasing in k and i.
    [[nodiscard]] int CentreX(int k) const { return m_x.Centre(k); }
    [[nodiscard]] int CentreY(int i) const { return m_y.Centre(i); }
    // The circle radius for the radius option `radius` (pixels): the option
    // itself at the fit zoom, scaled with the pitch (at least 1) when zoomed,
    // and in both never more than the lattice leaves room for
    // (LargestRadius of the smaller pitch), so that no circle reaches into a
    // neighbour's square.
    [[nodiscard]] int Radius(int radius) const;

    // The cell (column x, row y) nearest to `point` when the point lies on
    // the field's drawn area (HitRect); none elsewhere.
    [[nodiscard]] std::optional<CPoint> CellAt(CPoint point) const;
    // The points that answer a cell: the whole client rectangle at the fit
    // zoom, where the field fills it; zoomed, FieldRect with the one-pixel
    // edge drawn around it.
    [[nodiscard]] CRect HitRect() const;
    // The cells of the field met by the straight line of cells from `from`
    // to `to`, in order and 8-connected (no gaps however far apart the points
    // are). An end on the hit rectangle stands for the cell CellAt gives; an
    // end beyond it for the lattice's continuation there, so that only the
    // cells inside the field are listed.
    [[nodiscard]] std::vector<CPoint> CellsBetween(CPoint from, CPoint to) const;

    // Grid lines between the cells: drawn when switched on (the default),
    // zoomed in from the fit zoom, and at a pitch of kMinGridPitch pixels or
    // more.
    static constexpr double kMinGridPitch = 8.0;
    void SetGridLines(bool on) { m_bGridLines = on; }
    [[nodiscard]] bool GridLines() const { return m_bGridLines; }
    [[nodiscard]] bool ShowsGridLines() const
    {
        return m_bGridLines && !IsFit() && m_fPitch >= kMinGridPitch;
    }
    // The device column of the grid line between columns k - 1 and k, and
    // the device row of the line between rows i - 1 and i: the last pixel
    // before FieldRect's boundary between the two, which lies between their
    // circles (Radius leaves it free). Index 0 and Columns() / Rows() give
    // the field's edge.
    [[nodiscard]] int GridLineX(int k) const { return m_x.FirstNearest(k) - 1; }
    [[nodiscard]] int GridLineY(int i) const { return m_y.FirstNearest(i) - 1; }

    // Columns [left, right) and rows [top, bottom) of the cells whose circle
    // of `radius` pixels may reach into the client rectangle; the whole field
    // at the fit zoom. Empty for an empty field.
    [[nodiscard]] CRect VisibleCells(int radius) const;
    // The field's cells in device pixels, from half a gap before the first
    // centre to half a gap after the last: exactly the points CellAt answers
    // with a cell. May extend past the client rectangle when zoomed.
    [[nodiscard]] CRect FieldRect() const;

private:
    // One axis of the transform.
    struct CAxis
    {
        int origin = 0;
        int extent = 0;
        int count = 0;
        // Device offset of field position 0 from `origin`, when zoomed.
        double offset = 0.0;
        double pitch = 0.0;

        [[nodiscard]] int Centre(int k) const;
        // The smallest index whose centre is at or after device coordinate p.
        [[nodiscard]] int FirstAtOrAfter(int p) const;
        // The index whose centre is nearest to device coordinate p, beyond
        // the field too, non-decreasing in p; a centre pixel shared with a
        // cell of the field answers that cell.
        [[nodiscard]] int Nearest(int p) const;
        // The first device coordinate whose nearest centre is k or later.
        [[nodiscard]] int FirstNearest(int k) const;
        // The field position under device coordinate p, in pitches.
        [[nodiscard]] double FieldPosition(double p) const;
        // Moves the offset to the pan rule's range.
        void Hold();
    };

    // The fit zoom, leaving a framing still to come in place.
    void ToFit();
    // Applies `pitch` (0 for the fit zoom) keeping the field point under
    // (ax, ay) in place.
    void ApplyPitch(double pitch, double ax, double ay);

    // The nearest cell to `point`, beyond the field too; on the hit
    // rectangle held to the field.
    [[nodiscard]] CPoint NearestCell(CPoint point) const;

    CRect m_client;
    CAxis m_x;
    CAxis m_y;
    double m_fPitch = 0.0;
    bool m_bGridLines = true;
    // A framing waiting for its layout: the box and the field it is for.
    std::optional<CRect> m_pendingFrame;
    int m_nPendingColumns = 0;
    int m_nPendingRows = 0;
};

// The 8-connected line of cells from `from` to `to` (Bresenham), both ends
// included, in order.
[[nodiscard]] std::vector<CPoint> CellLine(CPoint from, CPoint to);
