// The command line: the parser's table of argument lists, the run on known
// patterns in every input format (populations, placement, --size, --output
// round trips, refusals with the window's texts), an output that can't be
// written, and the real program run with no display at all.
#include "app/command_line.h"

#include "core/playfield.h"
#include "patterns/plaintext.h"
#include "patterns/rle.h"
#include "patterns/text_pattern.h"

#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using ::testing::HasSubstr;
using ::testing::StartsWith;

using Mode = CCommandLine::Mode;

// One row of the parser table. Fields that don't apply to the row's mode stay empty or 0 and are
// not compared, which is why the Window rows name no file even when one is given.
struct ParseCase
{
    std::vector<std::string> args;
    Mode mode;
    std::string file;         // Run and Window
    std::int32_t generations; // Run
    std::int32_t width;       // Run
    std::int32_t height;
    std::string output;
    std::string error; // a part of a usage error's text
};

// Puts brackets around the arguments so that their borders show in a failure message: {"--run",
// "x"} becomes "[--run] [x] ", and "-odd name" is seen to be one argument.
std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const auto& arg : args)
        text += "[" + arg + "] ";
    return text;
}

TEST(ParseCommandLineTest, TableOfArgumentLists)
{
    const std::vector<ParseCase> cases = {
        {{}, Mode::Window, "", 0, 0, 0, "", ""},
        // The file of window mode is found after the toolkit took its options.
        {{"glider.rle"}, Mode::Window, "", 0, 0, 0, "", ""},
        {{"-platform", "xcb", "glider.rle"}, Mode::Window, "", 0, 0, 0, "", ""},
        {{"--help"}, Mode::Help, "", 0, 0, 0, "", ""},
        {{"-h"}, Mode::Help, "", 0, 0, 0, "", ""},
        {{"glider.rle", "--version"}, Mode::Version, "", 0, 0, 0, "", ""},
        {{"--run", "10", "glider.rle"}, Mode::Run, "glider.rle", 10, 0, 0, "", ""},
        {{"--run=0", "g.cells"}, Mode::Run, "g.cells", 0, 0, 0, "", ""},
        {{"g.lif", "--size", "100x80", "--run", "5"}, Mode::Run, "g.lif", 5, 100, 80, "", ""},
        {{"--run", "1", "--size=7X9", "--output", "o.rle", "a"},
         Mode::Run,
         "a",
         1,
         7,
         9,
         "o.rle",
         ""},
        {{"--run", "2147483647", "a"}, Mode::Run, "a", 2147483647, 0, 0, "", ""},
        {{"--run", "1", "--", "-odd name"}, Mode::Run, "-odd name", 1, 0, 0, "", ""},
        {{"--run", "1", "--output", "O.GameOfLife", "a"},
         Mode::Run,
         "a",
         1,
         0,
         0,
         "O.GameOfLife",
         ""},
        // Usage errors.
        {{"--run"}, Mode::Usage, "", 0, 0, 0, "", "--run needs a value"},
        {{"--run", "x", "a"}, Mode::Usage, "", 0, 0, 0, "", "--run needs a number"},
        {{"--run", "-1", "a"}, Mode::Usage, "", 0, 0, 0, "", "--run needs a number"},
        {{"--run", "2147483648", "a"}, Mode::Usage, "", 0, 0, 0, "", "--run needs a number"},
        {{"--run", "5"}, Mode::Usage, "", 0, 0, 0, "", "--run needs a pattern file"},
        {{"--run", "5", "a", "b"}, Mode::Usage, "", 0, 0, 0, "", "one pattern file only"},
        {{"--run", "5", "--run", "6", "a"}, Mode::Usage, "", 0, 0, 0, "", "--run is given twice"},
        {{"--run", "5", "-platform", "a"},
         Mode::Usage,
         "",
         0,
         0,
         0,
         "",
         "unknown option -platform"},
        {{"--frobnicate"}, Mode::Usage, "", 0, 0, 0, "", "unknown option --frobnicate"},
        {{"--size", "10x10", "a"}, Mode::Usage, "", 0, 0, 0, "", "--size needs --run"},
        {{"--output", "o.rle", "a"}, Mode::Usage, "", 0, 0, 0, "", "--output needs --run"},
        {{"--run", "1", "--size", "10", "a"}, Mode::Usage, "", 0, 0, 0, "", "--size needs WxH"},
        {{"--run", "1", "--size", "0x5", "a"}, Mode::Usage, "", 0, 0, 0, "", "--size needs WxH"},
        {{"--run", "1", "--size", "2501x5", "a"}, Mode::Usage, "", 0, 0, 0, "", "--size needs WxH"},
        {{"--run", "1", "--size", "5x5x", "a"}, Mode::Usage, "", 0, 0, 0, "", "--size needs WxH"},
        {{"--run", "1", "--output", "o.txt", "a"},
         Mode::Usage,
         "",
         0,
         0,
         0,
         "",
         ".cells, .lif or .life"},
    };
    for (const ParseCase& c : cases)
    {
        const CCommandLine command = ParseCommandLine(c.args);
        EXPECT_EQ(command.mode, c.mode) << Joined(c.args) << command.strError;
        if (command.mode != c.mode)
            continue;
        if (c.mode == Mode::Run)
        {
            EXPECT_EQ(command.strFile, c.file) << Joined(c.args);
            EXPECT_EQ(command.nGenerations, c.generations) << Joined(c.args);
            EXPECT_EQ(command.nWidth, c.width) << Joined(c.args);
            EXPECT_EQ(command.nHeight, c.height) << Joined(c.args);
            EXPECT_EQ(command.strOutput, c.output) << Joined(c.args);
        }
        if (c.mode == Mode::Usage)
        {
            EXPECT_THAT(command.strError, HasSubstr(c.error)) << Joined(c.args);
        }
    }
}

// Covers the second parser, which gets what is left once the toolkit has taken its own options. By
// then a leading dash means a mistake, unless "--" comes first: {"--", "-x.rle"} names a file.
TEST(ParseWindowArgumentsTest, OneFileOrNone_AnOptionLeftOverIsAnError)
{
    EXPECT_EQ(ParseWindowArguments({}).strFile, "");
    EXPECT_EQ(ParseWindowArguments({"glider.rle"}).strFile, "glider.rle");
    EXPECT_EQ(ParseWindowArguments({"--", "-x.rle"}).strFile, "-x.rle");
    EXPECT_EQ(ParseWindowArguments({"a", "b"}).mode, Mode::Usage);
    EXPECT_EQ(ParseWindowArguments({"-nosuchoption"}).mode, Mode::Usage);
}

TEST(CommandLineTextsTest, HelpNamesEveryOption_VersionIsTheProjects)
{
    for (const char* option : {"--run N", "--size WxH", "--output OUT", "--help", "--version"})
        EXPECT_THAT(HelpText(), HasSubstr(option));
    EXPECT_THAT(HelpText(), StartsWith(UsageText().substr(0, UsageText().find("Try"))));
    EXPECT_EQ(VersionText(), "brimora 1.0.0.2\n");
}

// Runs in a folder of pattern files; Run gives the exit status, the
// standard output and the standard error of a run.
class CommandLineRunTest : public ::testing::Test
{
protected:
    std::string Path(const char* name) const { return (m_dir.Path() / name).string(); }

    std::string Write(const char* name, const std::string& bytes) const
    {
        return m_dir.Write(name, bytes).string();
    }

    // Parses and executes in this process, with string streams in place of the standard ones.
    // m_out and m_err are replaced at each run, so a test has to check them before it runs again.
    int Run(const std::vector<std::string>& args)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int status = ExecuteCommandLine(ParseCommandLine(args), out, err);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    // "0 P0\n1 P1\n..." for the populations given.
    static std::string Lines(const std::vector<int>& populations)
    {
        std::string text;
        // The index is the generation: {5, 5} gives "0 5\n1 5\n". Generation 0 has its own line,
        // so a run of N generations needs N + 1 entries.
        for (std::size_t g = 0; g < populations.size(); ++g)
            text += std::to_string(g) + " " + std::to_string(populations[g]) + "\n";
        return text;
    }

    CTempDir m_dir;
    std::string m_out;
    std::string m_err;
};

// In RLE b is a dead cell, o a live one and $ ends a row, so the rows are .O., ..O and OOO: five
// live cells.
const std::string kGliderRle = "#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n";
// This text and the next two hold the same blinker, three cells in a row, in different formats, so
// one expected population serves them all. Only the JSON one carries a field size, 5 x 5.
const std::string kBlinkerCells = "!Name: Blinker\nOOO\n";
const std::string kBlinkerLife106 = "#Life 1.06\n-1 0\n0 0\n1 0\n";
const std::string kBlinkerJson = "{\"version\":1,\"width\":5,\"height\":5,\"data\":[\"\",\"\","
                                 "\".xxx.\",\"\",\"\"]}";

TEST_F(CommandLineRunTest, GliderAndBlinkers_PrintEveryGenerationsPopulation)
{
    const std::string glider = Write("glider.rle", kGliderRle);
    EXPECT_EQ(Run({"--run", "12", glider}), kExitSuccess) << m_err;
    // Twelve generations print thirteen lines. A glider has five cells in each of its phases, so
    // the population never changes while it is clear of the edges.
    EXPECT_EQ(m_out, Lines(std::vector<int>(13, 5)));
    EXPECT_EQ(m_err, "");

    for (const auto& [name, text] :
         {std::pair{"blinker.cells", kBlinkerCells}, std::pair{"blinker.lif", kBlinkerLife106},
          std::pair{"blinker.gameoflife", kBlinkerJson}})
    {
        EXPECT_EQ(Run({"--run", "7", Write(name, text)}), kExitSuccess) << name << m_err;
        // A blinker turns between a row and a column of three cells; the 5 x 5 field of the JSON
        // file leaves room for both.
        EXPECT_EQ(m_out, Lines(std::vector<int>(8, 3))) << name;
    }
    EXPECT_EQ(Run({"--run", "0", glider}), kExitSuccess);
    EXPECT_EQ(m_out, "0 5\n");
}

// A file of another rule runs by it, --rule overrides the file's rule, and
// a ":T" field wraps: the glider on a 6 x 6 torus keeps its 5 cells.
TEST_F(CommandLineRunTest, RuleOfTheFileOrOfRuleOption_IsTheOneThatRuns)
{
    const std::string rPentomino = "x = 3, y = 3, rule = B3/S23\nb2o$2o$bo!\n";
    const std::string highLife = "x = 3, y = 3, rule = B36/S23\nb2o$2o$bo!\n";
    ASSERT_EQ(Run({"--run", "60", Write("life.rle", rPentomino)}), kExitSuccess) << m_err;
    const std::string life = m_out;
    ASSERT_EQ(Run({"--run", "60", Write("highlife.rle", highLife)}), kExitSuccess) << m_err;
    const std::string high = m_out;
    EXPECT_NE(life, high);
    ASSERT_EQ(Run({"--run", "60", "--rule", "B36/S23", Write("life.rle", rPentomino)}),
              kExitSuccess);
    EXPECT_EQ(m_out, high);
    ASSERT_EQ(Run({"--run", "60", "--rule=23/3", Write("highlife.rle", highLife)}), kExitSuccess);
    EXPECT_EQ(m_out, life);

    const std::string torus = "x = 3, y = 3, rule = B3/S23:T6,6\nbo$2bo$3o!\n";
    ASSERT_EQ(Run({"--run", "30", Write("torus.rle", torus)}), kExitSuccess) << m_err;
    EXPECT_EQ(m_out, Lines(std::vector<int>(31, 5)));

    for (const char* bad : {"B9/S23", "Life", "B3/S23:P10,10"})
    {
        EXPECT_EQ(Run({"--run", "3", "--rule", bad, Write("life.rle", rPentomino)}), kExitUsage)
            << bad;
        EXPECT_THAT(m_err, HasSubstr("--rule needs a rule such as B3/S23")) << bad;
    }
    EXPECT_EQ(Run({"--rule", "B36/S23", Write("life.rle", rPentomino)}), kExitUsage);
    EXPECT_THAT(m_err, HasSubstr("--rule needs --run"));

    // An output whose format has no rule line refuses a game of another rule
    // before any generation, and writes nothing.
    const std::string out = Path("out.lif");
    EXPECT_EQ(Run({"--run", "5", "--output", out, Write("highlife.rle", highLife)}), kExitRefused);
    EXPECT_EQ(m_out, "");
    EXPECT_THAT(m_err, HasSubstr("has no place for the rule B36/S23"));
    EXPECT_FALSE(std::filesystem::exists(out));
}

// On a 5 x 5 field the glider runs into the corner and settles as a block:
// the bounded field is the one --size names, not the default 60 x 40.
TEST_F(CommandLineRunTest, SizeSetsTheBoundedField_TheGliderEndsAsABlock)
{
    const std::string glider = Write("glider.rle", kGliderRle);
    EXPECT_EQ(Run({"--run", "40", "--size", "5x5", glider}), kExitSuccess) << m_err;
    // The newlines on both sides pin a whole line: without them "40 4" would also match inside
    // "140 4" or "40 45". Four cells are the block.
    EXPECT_THAT(m_out, HasSubstr("\n40 4\n"));
    EXPECT_EQ(Run({"--run", "40", glider}), kExitSuccess);
    EXPECT_THAT(m_out, HasSubstr("\n40 5\n"));

    // The bounded suffix gives the field; a --size that agrees is accepted.
    const std::string bounded =
        Write("bounded.rle", "x = 3, y = 3, rule = B3/S23:P5,5\nbo$2bo$3o!\n");
    EXPECT_EQ(Run({"--run", "40", bounded}), kExitSuccess);
    EXPECT_THAT(m_out, HasSubstr("\n40 4\n"));
    EXPECT_EQ(Run({"--run", "40", "--size", "5x5", bounded}), kExitSuccess);
    EXPECT_THAT(m_out, HasSubstr("\n40 4\n"));
}

TEST_F(CommandLineRunTest, SizeThatDoesNotSuitTheFile_IsAUsageError)
{
    const std::string glider = Write("glider.rle", kGliderRle);
    const std::string bounded =
        Write("bounded.rle", "x = 3, y = 3, rule = B3/S23:P5,5\nbo$2bo$3o!\n");
    const std::string json = Write("blinker.gameoflife", kBlinkerJson);
    struct Case
    {
        std::vector<std::string> args;
        const char* error;
    };
    // The sizes are well formed, and it is the file they clash with: 2 x 2 can't hold a 3 x 3
    // glider, and 6 x 5 contradicts the stated 5 x 5. The JSON case is refused although 5 x 5
    // agrees, since that format brings its own field.
    for (const Case& c : {
             Case{{"--run", "1", "--size", "2x2", glider}, "does not fit"},
             Case{{"--run", "1", "--size", "6x5", bounded}, "disagrees"},
             Case{{"--run", "1", "--size", "5x5", json}, ".gameoflife"},
         })
    {
        EXPECT_EQ(Run(c.args), kExitUsage) << Joined(c.args);
        EXPECT_THAT(m_err, HasSubstr(c.error)) << Joined(c.args);
        EXPECT_THAT(m_err, HasSubstr("Usage: brimora")) << Joined(c.args);
        // A refused run leaves standard output empty, so a script reading it gets no partial list.
        EXPECT_EQ(m_out, "") << Joined(c.args);
    }
}

TEST_F(CommandLineRunTest, RefusedFiles_ExitOneWithTheWindowsText)
{
    const std::string missing = Path("missing.rle");
    EXPECT_EQ(Run({"--run", "3", missing}), kExitRefused);
    // The window's report, and its informative line with the system's reason.
    EXPECT_EQ(m_err, "Access to \"" + missing +
                         "\" was denied: the file can't be read, or it is empty.\n"
                         "Reason: the file does not exist.\n");
    EXPECT_EQ(m_out, "");

    const std::string empty = Write("empty.gameoflife", "");
    EXPECT_EQ(Run({"--run", "3", empty}), kExitRefused);
    EXPECT_THAT(m_err, HasSubstr("was denied"));

    EXPECT_EQ(Run({"--run", "3", Write("broken.gameoflife", "{\"version\":1,}")}), kExitRefused);
    EXPECT_THAT(m_err, StartsWith("Format error at line 1, pos 14: \r\n{\"version\":1,}"));

    EXPECT_EQ(Run({"--run", "3", Write("noheight.gameoflife", "{\"version\":1,\"width\":3}")}),
              kExitRefused);
    EXPECT_NE(m_err, "");

    EXPECT_EQ(Run({"--run", "3", Write("generations.rle", "x = 1, y = 1, rule = B36/S23/3\no!\n")}),
              kExitRefused);
    EXPECT_THAT(m_err, HasSubstr("B36/S23/3"));

    EXPECT_EQ(Run({"--run", "3", Write("words.txt", "hello\n")}), kExitRefused);
    EXPECT_NE(m_err, "");
    EXPECT_EQ(m_out, "");
}

// The last generation written in each format reads back with its cells: a
// glider after 8 generations is still 5 cells, and the .gameoflife file keeps
// the field (60 x 40, so a further run stays on it).
TEST_F(CommandLineRunTest, Output_WritesTheLastGenerationInTheExtensionsFormat)
{
    const std::string glider = Write("glider.rle", kGliderRle);
    for (const char* name : {"out.rle", "out.cells", "out.gameoflife"})
    {
        const std::string out = Path(name);
        ASSERT_EQ(Run({"--run", "8", "--output", out, glider}), kExitSuccess) << name << m_err;
        ASSERT_TRUE(std::filesystem::exists(out)) << name;
        EXPECT_EQ(Run({"--run", "4", out}), kExitSuccess) << name << m_err;
        EXPECT_EQ(m_out, Lines(std::vector<int>(5, 5))) << name;
    }
    EXPECT_EQ(Run({"--run", "200", Path("out.gameoflife")}), kExitSuccess);
    EXPECT_THAT(m_out, HasSubstr("\n200 4\n")); // the glider ends as a block on 60 x 40

    // The file's notes go with the cells, as Save As writes them.
    const std::string noted =
        Write("noted.rle", "#N Noted glider\n#C kept in the output\nx = 3, y = 3\nbo$2bo$3o!\n");
    ASSERT_EQ(Run({"--run", "1", "--output", Path("noted_out.rle"), noted}), kExitSuccess) << m_err;
    std::ifstream written(Path("noted_out.rle"));
    const std::string text((std::istreambuf_iterator<char>(written)), {});
    EXPECT_THAT(text, HasSubstr("#N Noted glider"));
    EXPECT_THAT(text, HasSubstr("#C kept in the output"));

    EXPECT_EQ(Run({"--run", "1", "--output", Path("no/such/folder/out.rle"), glider}),
              kExitRefused);
    EXPECT_THAT(m_err, HasSubstr("could not be saved"));
}

// A soup on a field whose box starts inside a word (10 cells of margin)
// and whose width is no multiple of 64: the populations printed and the
// last generation written are those of the playfield's own step.
TEST_F(CommandLineRunTest, Soup_PopulationsAndOutputAreThoseOfThePlayfieldStep)
{
    std::mt19937 random(20261222);
    std::string text = "!Name: soup\n";
    for (int y = 0; y < 150; ++y)
    {
        for (int x = 0; x < 203; ++x)
            text += random() % 3 == 0 ? 'O' : '.';
        text += '\n';
    }
    const std::string soup = Write("soup.cells", text);
    constexpr int kGenerations = 150;

    const CTextPattern pattern = ReadTextPattern(CPatternFormat::Plaintext, text);
    const std::unique_ptr<CPlayfield> field =
        BuildTextPatternPlayfield(pattern, PlacePattern(pattern, 60, 40, false));
    ASSERT_EQ(field->m_nWidth, 223);
    std::string expected = "0 " + std::to_string(field->m_nPopulation) + "\n";
    for (int generation = 1; generation <= kGenerations; ++generation)
    {
        field->Step();
        field->SwapGenerations();
        expected += std::to_string(generation) + " " + std::to_string(field->m_nPopulation) + "\n";
    }

    for (const char* name : {"last.rle", "last.cells"})
    {
        ASSERT_EQ(Run({"--run", std::to_string(kGenerations), "--output", Path(name), soup}),
                  kExitSuccess)
            << m_err;
        EXPECT_EQ(m_out, expected) << name;
        std::ifstream written(Path(name), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(written), {}};
        // The soup's own notes (its name) go with it.
        EXPECT_EQ(bytes, std::string(name) == "last.rle"
                             ? FormatRle(*field, pattern.m_notes, CRleExtent::Field)
                             : FormatPlaintext(*field, pattern.m_notes))
            << name;
    }
}

// A stream whose every write fails with `error`, counting the attempts.
class CFailingBuffer : public std::streambuf
{
public:
    explicit CFailingBuffer(int error) : m_nError(error) {}
    int m_nWrites = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize) override
    {
        ++m_nWrites;
        errno = m_nError;
        return 0;
    }
    int_type overflow(int_type) override
    {
        ++m_nWrites;
        errno = m_nError;
        return traits_type::eof();
    }

private:
    int m_nError;
};

// A full disk or a closed pipe: the run stops at the first failed write and
// says why, whatever number of generations was asked for.
TEST_F(CommandLineRunTest, OutputThatCantBeWritten_StopsAtTheFirstWriteAndSaysWhy)
{
    const std::string glider = Write("glider.rle", kGliderRle);
    for (const int error : {ENOSPC, EPIPE})
    {
        CFailingBuffer buffer(error);
        std::ostream out(&buffer);
        std::ostringstream err;
        EXPECT_EQ(ExecuteCommandLine(ParseCommandLine({"--run", "3000000", glider}), out, err),
                  kExitRefused);
        EXPECT_EQ(err.str(),
                  std::string("cannot write the output: ") + std::strerror(error) + "\n");
        EXPECT_EQ(buffer.m_nWrites, 1);
    }
    // No --output is written after the lines failed.
    CFailingBuffer buffer(ENOSPC);
    std::ostream out(&buffer);
    std::ostringstream err;
    EXPECT_EQ(ExecuteCommandLine(
                  ParseCommandLine({"--run", "5", "--output", Path("out.rle"), glider}), out, err),
              kExitRefused);
    EXPECT_FALSE(std::filesystem::exists(Path("out.rle")));
}

// The real program (built with the GUI only), with no display of any kind
// in its environment.
#ifdef BRIMORA_EXECUTABLE
const char* const kExecutable = BRIMORA_EXECUTABLE;

class RealProgramTest : public CommandLineRunTest
{
protected:
    // Runs the program; its standard output goes to `stdoutPath` (a file of
    // the folder when empty), or to a pipe whose reading end is closed.
    int Start(const std::vector<std::string>& args, const std::string& stdoutPath = {},
              bool closedPipe = false)
    {
        const std::string outPath = stdoutPath.empty() ? Path("stdout.txt") : stdoutPath;
        const std::string errPath = Path("stderr.txt");
        int pipeEnds[2] = {-1, -1};
        if (closedPipe)
        {
            EXPECT_EQ(::pipe(pipeEnds), 0);
        }
        const pid_t child = ::fork();
        if (child == 0)
        {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                ::unsetenv(name);
            int out = -1;
            if (closedPipe)
            {
                ::close(pipeEnds[0]);
                out = pipeEnds[1];
            }
            else
            {
                out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            }
            const int errFile = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || errFile < 0 || ::dup2(out, 1) < 0 || ::dup2(errFile, 2) < 0)
                ::_exit(127);
            std::vector<char*> argv{const_cast<char*>(kExecutable)};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(kExecutable, argv.data());
            ::_exit(127);
        }
        if (closedPipe)
        {
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        m_out = closedPipe || !stdoutPath.empty() ? std::string() : ReadWholeFile(outPath);
        m_err = ReadWholeFile(errPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(RealProgramTest, RunsWithoutADisplay_ExitStatusesZeroOneTwo)
{
    const std::string glider = Write("glider.rle", kGliderRle);
    const std::string blinker = Write("blinker.cells", kBlinkerCells);
    EXPECT_EQ(Start({"--run", "4", glider}), 0) << m_err;
    EXPECT_EQ(m_out, Lines({5, 5, 5, 5, 5}));
    EXPECT_EQ(m_err, "");
    EXPECT_EQ(Start({"--run=3", blinker}), 0) << m_err;
    EXPECT_EQ(m_out, Lines({3, 3, 3, 3}));

    EXPECT_EQ(Start({"--run", "4", Path("missing.rle")}), 1);
    EXPECT_THAT(m_err, HasSubstr("was denied"));
    EXPECT_EQ(m_out, "");

    EXPECT_EQ(Start({"--run", "4"}), 2);
    EXPECT_THAT(m_err, HasSubstr("Usage: brimora"));
    EXPECT_EQ(Start({"--bogus"}), 2);
    EXPECT_THAT(m_err, HasSubstr("unknown option --bogus"));

    EXPECT_EQ(Start({"--help"}), 0);
    EXPECT_EQ(m_out, HelpText());
    EXPECT_EQ(Start({"--version"}), 0);
    EXPECT_EQ(m_out, VersionText());
}

// The longest run there is ends at once on a full device or a closed pipe.
TEST_F(RealProgramTest, FullDeviceOrClosedPipe_ExitOneSayingWhy)
{
    const std::string glider = Write("glider.rle", kGliderRle);
    EXPECT_EQ(Start({"--run", "2147483647", glider}, "/dev/full"), 1);
    EXPECT_EQ(m_err, "cannot write the output: No space left on device\n");
    EXPECT_EQ(Start({"--run", "2147483647", glider}, {}, true), 1);
    EXPECT_EQ(m_err, "cannot write the output: Broken pipe\n");
}
#endif

} // namespace
