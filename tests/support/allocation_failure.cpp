/*
 * Each replaced operator new ends in Allocate, which asks ShouldFail before it turns to malloc,
 * and the deletes hand the block to free. The constructor arms the shared atomics, ShouldFail
 * counts them down on whichever thread allocates, and the destructor disarms them.
 */
#include "support/allocation_failure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// 0: nothing fails.
std::atomic<std::size_t> g_minBytes{0};
std::atomic<int> g_remaining{0};
std::atomic<int> g_failed{0};

bool ShouldFail(std::size_t size)
{
    const std::size_t minBytes = g_minBytes.load(std::memory_order_relaxed);
    if (minBytes == 0 || size < minBytes)
        return false;
    int remaining = g_remaining.load(std::memory_order_relaxed);
    while (remaining != 0)
    {
        // -1 never runs out.
        const int next = remaining < 0 ? remaining : remaining - 1;
        // A failed exchange reloads `remaining`, so the loop decides again from the fresh count
        // and two threads can't both take the last failure: with 1 left, one thread stores 0 and
        // the other then reads 0 and allocates normally.
        if (g_remaining.compare_exchange_weak(remaining, next))
        {
            g_failed.fetch_add(1);
            return true;
        }
    }
    return false;
}

void* Allocate(std::size_t size)
{
    if (ShouldFail(size))
        throw std::bad_alloc();
    // malloc(0) may return null, which the check below would take for exhausted memory.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

CAllocationFailure::CAllocationFailure(std::size_t minBytes, int count)
{
    g_failed.store(0);
    g_remaining.store(count);
    // Stored last, as a nonzero threshold is what arms ShouldFail. 0 means off there, so a
    // `minBytes` of 0 becomes 1.
    g_minBytes.store(minBytes == 0 ? 1 : minBytes);
}

CAllocationFailure::~CAllocationFailure()
{
    g_minBytes.store(0);
    g_remaining.store(0);
}

int CAllocationFailure::Failed() const
{
    return g_failed.load();
}

// The replacements: every plain form, so that each new meets its own delete
// (a sanitizer's runtime checks the pairs); the aligned forms keep theirs.
void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would end the program, so the failure becomes null
    // here.
    try
    {
        return Allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
