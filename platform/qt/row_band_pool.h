// Bands of rows of one drawing on a few worker threads: the bitmap scalers
// and the big fills write disjoint rows, so a frame's rows can be shared out.
#pragma once

#include <QThreadPool>

#include <functional>
#include <memory>

class CRowBandPool
{
public:
    // At most this many bands (the calling thread runs one of them).
    static constexpr int kMaxBands = 4;

    CRowBandPool();
    ~CRowBandPool();
    CRowBandPool(const CRowBandPool&) = delete;
    CRowBandPool& operator=(const CRowBandPool&) = delete;

    // Runs body(first, last) over the rows [begin, end) in bands of at least
    // minRows rows and returns when every band is done. The threads start on
    // first need and stay for the next drawing.
    void ForRowBands(int begin, int end, const std::function<void(int, int)>& body,
                     int minRows = 128);

private:
    std::unique_ptr<QThreadPool> m_pPool;
};
