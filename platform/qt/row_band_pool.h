// Bands of rows of one drawing on the program's parallel executor
// (platform/base/parallel_executor.h): the bitmap scalers and the big fills
// write disjoint rows, so a frame's rows can be shared out.
#pragma once

#include <functional>

class CRowBandPool
{
public:
    // At most this many bands (the calling thread runs one of them).
    static constexpr int kMaxBands = 4;

    // Runs body(first, last) over the rows [begin, end) in bands of at least
    // minRows rows and returns when every band is done.
    void ForRowBands(int begin, int end, const std::function<void(int, int)>& body,
                     int minRows = 128);
};
