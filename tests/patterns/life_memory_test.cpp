// The Life readers' memory: the grid and the text, whatever the text
// repeats. Each read runs in a child process, whose peak resident size
// starts at what it shares with this one, so that what the read itself
// takes is measured and not what earlier tests left behind.
#include "patterns/text_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

long PeakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The kilobytes by which reading `text` raised the peak resident size of a
// child process (-1 when the child failed).
long ReadGrowthKilobytes(CPatternFormat format, const std::string& text)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(pipeEnds[0]);
        const long before = PeakKilobytes();
        long growth = -1;
        try
        {
            const CTextPattern pattern = ReadTextPattern(format, text);
            if (pattern.m_nPopulation == 1)
                growth = PeakKilobytes() - before;
        }
        catch (...)
        {
        }
        const auto written = ::write(pipeEnds[1], &growth, sizeof growth);
        ::_exit(written == sizeof growth ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    long growth = -1;
    if (child < 0 || ::read(pipeEnds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return growth;
}

// 60 MB of one cell given over and over: a list of what every line said
// would take more than the text itself.
TEST(LifeMemory, OneCellRepeated_TakesNoMoreThanTheGrid)
{
    constexpr std::size_t kLines = 15'000'000;
    constexpr long kGridKilobytes = 2500 * 320 / 1024;
    std::string life106 = "#Life 1.06\n";
    life106.reserve(11 + kLines * 4);
    for (std::size_t i = 0; i < kLines; ++i)
        life106 += "7 9\n";
    std::string life105 = "#Life 1.05\n";
    life105.reserve(11 + kLines * 8);
    for (std::size_t i = 0; i < kLines; ++i)
        life105 += "#P 7 9\n*\n";

    for (const auto& [format, text] : {std::pair{CPatternFormat::Life106, &life106},
                                       std::pair{CPatternFormat::Life105, &life105}})
    {
        const long growth = ReadGrowthKilobytes(format, *text);
        EXPECT_GE(growth, 0) << text->substr(0, 10);
        EXPECT_LT(growth, kGridKilobytes + 8 * 1024)
            << text->substr(0, 10) << " grew by " << growth << " KB";
    }
}

} // namespace
