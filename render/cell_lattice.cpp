/*
 * Builds one axis's centres with a running sum, matching LatticeCentre for each index.
 */
#include "render/cell_lattice.h"

std::vector<int> LatticeCentres(int origin, int extent, int count)
{
    std::vector<int> centres;
    if (count <= 0)
        return centres;
    centres.reserve(std::size_t(count));
    // The running product (k + 1) * extent, formed by addition.
    const std::int64_t divisor = std::int64_t(count) + 1;
    std::int64_t product = 0;
    for (int k = 0; k < count; ++k)
    {
        // Adding first sets cell 0 one gap in: extent 10, count 3 gives offsets 2, 5, 7.
        product += extent;
        centres.push_back(origin + int(product / divisor));
    }
    return centres;
}
