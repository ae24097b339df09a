// What the pattern load and save benchmarks share: a temporary folder, the
// 2500 x 2500 soup they read and write, and the two floors their ratios are
// taken against (reading a file's bytes once into a reused buffer; writing as
// many bytes to a file and syncing it, as a save does).
#pragma once

#include "core/playfield.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// A new folder under the system's temporary folder, named from `prefix`;
// the process ends when none can be made.
inline std::filesystem::path MakeBenchFolder(const char* prefix)
{
    std::string folder =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(folder.data()) == nullptr)
        std::abort();
    return folder;
}

// A side x side playfield with about a third of its cells alive, the same in
// every run (a fixed linear congruential sequence), its population counted.
inline std::unique_ptr<CPlayfield> MakeBenchSoup(int side)
{
    auto playfield = std::make_unique<CPlayfield>(side, side, false);
    std::uint32_t state = 12345;
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            state = state * 1664525u + 1013904223u;
            if ((state >> 24) < 85)
                playfield->m_current[y][x] = kCellAlive;
        }
    }
    playfield->CountPopulation();
    return playfield;
}

// The read floor: each iteration reads the whole file at `path` into
// `buffer` (sized to the file beforehand).
inline void MeasureReadFloor(benchmark::State& state, const std::filesystem::path& path,
                             std::vector<char>& buffer)
{
    for (auto _ : state)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t done = 0;
        while (done < buffer.size())
        {
            const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        if (done != buffer.size())
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

// The write floor: each iteration writes `bytes` to the file at `path` and
// syncs it (the save's own fsync would otherwise be measured against a write
// that never reaches the disk).
inline void MeasureWriteFloor(benchmark::State& state, const std::filesystem::path& path,
                              const std::vector<char>& bytes)
{
    for (auto _ : state)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
        if (done != bytes.size())
            state.SkipWithError("short write");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
