// Allocation failures on demand, for the tests of what a program does when
// memory runs out. The test binaries that link this replace the global
// operator new and delete (new takes its memory from malloc, as the library's
// does); while a CAllocationFailure lives, allocations through operator new of
// at least its size throw std::bad_alloc, as a full memory would.
//
//     {
//         const CAllocationFailure failure(1 << 20); // the next 1 MiB one fails
//         view.OnTimer(0);
//         EXPECT_EQ(failure.Failed(), 1);
//     }
//
// Only one lives at a time. Allocations on every thread count.
#pragma once

#include <cstddef>

class CAllocationFailure
{
public:
    // The next `count` allocations of `minBytes` bytes or more fail; a count
    // of -1 fails every one of them while this lives.
    explicit CAllocationFailure(std::size_t minBytes, int count = 1);
    ~CAllocationFailure();
    CAllocationFailure(const CAllocationFailure&) = delete;
    CAllocationFailure& operator=(const CAllocationFailure&) = delete;

    // How many allocations were refused so far.
    [[nodiscard]] int Failed() const;
};
