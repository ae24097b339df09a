// The cell lattice: where the centre of each cell lies in the client
// rectangle. Shared by every drawing pass, full or incremental, so that a
// frame always paints a cell where the full redraw put it.
//
// Along one axis, a rectangle edge at `origin` of length `extent` holds
// `count` cells: the centre of cell k (0 <= k < count) is
//     origin + ((k + 1) * extent) div (count + 1)
// with division truncating toward zero, so that count + 1 equal gaps divide
// the extent (one gap of margin at each end). The products are formed in 64
// bits: they equal the 32-bit ones wherever those do not overflow, and stay
// defined for playfields so wide that the 32-bit products would.
#pragma once

#include <cstdint>
#include <vector>

// The centre of cell `index` of `count` along an axis.
[[nodiscard]] constexpr int LatticeCentre(int origin, int extent, int count, int index)
{
    return origin + int(std::int64_t(index + 1) * extent / (std::int64_t(count) + 1));
}

// The centres of all `count` cells along an axis, in order; empty when count
// is 0 or negative.
[[nodiscard]] std::vector<int> LatticeCentres(int origin, int extent, int count);

// The largest circle radius that the pitch `pitch` (pixels from one centre to
// the next, the smaller of the two axes') leaves room for: at most half the
// pitch less half a pixel, so that with integer centres, whose gaps are the
// pitch rounded down or up, a pixel stays free between the squares of two
// neighbours. Never below 1: below a pitch of 3 the circles touch.
[[nodiscard]] constexpr int LargestRadius(double pitch)
{
    const double room = (pitch - 1.0) / 2.0;
    return room > 1.0 ? int(room) : 1;
}
