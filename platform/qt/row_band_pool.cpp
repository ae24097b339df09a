#include "platform/qt/row_band_pool.h"

#include <QSemaphore>

#include <algorithm>
#include <cstdint>

CRowBandPool::CRowBandPool() = default;
CRowBandPool::~CRowBandPool() = default;

void CRowBandPool::ForRowBands(int begin, int end, const std::function<void(int, int)>& body,
                               int minRows)
{
    // The calling thread takes the first band and waits for the others.
    const int rows = end - begin;
    const int bands = std::clamp(rows / std::max(1, minRows), 1, kMaxBands);
    if (bands == 1)
    {
        body(begin, end);
        return;
    }
    if (!m_pPool)
    {
        m_pPool = std::make_unique<QThreadPool>();
        m_pPool->setMaxThreadCount(kMaxBands - 1);
    }
    const auto bandStart = [&](int b) { return begin + int(std::int64_t(rows) * b / bands); };
    QSemaphore done;
    for (int b = 1; b < bands; ++b)
    {
        const int first = bandStart(b);
        const int last = bandStart(b + 1);
        m_pPool->start(
            [&body, &done, first, last]
            {
                body(first, last);
                done.release();
            });
    }
    body(begin, bandStart(1));
    // Waiting for the bands, not for the pool: QThreadPool::waitForDone also
    // ends the pool's threads, and every pass would start new ones.
    done.acquire(bands - 1);
}
