#include "app/command_line.h"

#include "core/bit_life.h"
#include "core/playfield.h"
#include "patterns/pattern_pipeline.h"
#include "patterns/text_pattern.h"
#include "platform/base/archive.h"
#include "platform/base/parallel_executor.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

namespace
{

CCommandLine UsageError(std::string text)
{
    // Starts from a fresh command, so nothing parsed before the error reaches the caller.
    CCommandLine command;
    command.mode = CCommandLine::Mode::Usage;
    command.strError = std::move(text);
    return command;
}

// A whole decimal number in 0 ... max, or nothing.
std::optional<std::int32_t> ParseCount(std::string_view text, std::int32_t max)
{
    std::int32_t value = 0;
    // from_chars takes no leading space or plus sign and reports overflow as an error. It stops at
    // the first character that is no digit, so "12a" parses as 12 and is refused only because the
    // end was not reached. A negative number parses and falls to the range test.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > max)
        return std::nullopt;
    return value;
}

// "WxH" (or "WXH") with both sides in 1 ... kMaxPatternSide.
bool ParseSize(std::string_view text, std::int32_t& width, std::int32_t& height)
{
    // Splits at the first cross only: "60x40x2" leaves "40x2" for the height, which ParseCount
    // refuses.
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string_view::npos)
        return false;
    const auto w = ParseCount(text.substr(0, cross), kMaxPatternSide);
    const auto h = ParseCount(text.substr(cross + 1), kMaxPatternSide);
    // ParseCount lets 0 through, since it is a valid number of generations. A side of 0 must be
    // refused here, as a width of 0 later means that no size was given.
    if (!w || !h || *w == 0 || *h == 0)
        return false;
    // Both results are set only after both sides passed, so a failure leaves the caller's values
    // alone.
    width = *w;
    height = *h;
    return true;
}

// Why a run stops before its first generation: the text for standard error
// and the exit status.
struct CRunRefusal
{
    std::string strText;
    // RunCommandLine adds the program name and the usage lines only for kExitUsage, so a thrower
    // that blames an option must set that status.
    int nStatus = kExitRefused;
};

// The refusal of a pattern: the window's words, and its informative line
// when it has one.
CRunRefusal RefusalOf(const CPatternError& error)
{
    std::string text = PatternErrorText(error);
    if (error.kind == EPatternError::unreadable)
    {
        const std::string detail = PatternErrorDetail(error);
        if (!detail.empty())
            text += "\n" + detail;
    }
    return CRunRefusal{text};
}

// The live cells of the run's file on its field, or a CRunRefusal; `notes`
// takes the file's name, author and comments, which --output writes back.
CBitLife LoadField(const CCommandLine& command, CPatternNotes& notes)
{
    CPatternRequest request;
    // The run places the box itself when --size is given, and steps the
    // packed field: the byte playfield of a text pattern is never made.
    request.bBuildPlayfield = false;
    CPatternOutcome outcome = OpenPatternFile(std::filesystem::path(command.strFile), request);
    if (!outcome.IsLoaded())
        throw RefusalOf(outcome.Error());
    CLoadedPattern& pattern = outcome.Pattern();
    notes = pattern.notes;
    if (command.nWidth != 0)
    {
        if (pattern.format == CPatternFormat::Json)
            throw CRunRefusal{
                "--size can't be used with a .gameoflife file: it brings its own size", kExitUsage};
        const bool bounded = pattern.nFieldWidth != 0 || pattern.nFieldHeight != 0;
        if (bounded &&
            (pattern.nFieldWidth != command.nWidth || pattern.nFieldHeight != command.nHeight))
            throw CRunRefusal{"--size " + std::to_string(command.nWidth) + "x" +
                                  std::to_string(command.nHeight) +
                                  " disagrees with the pattern's bounded field " +
                                  std::to_string(pattern.nFieldWidth) + "x" +
                                  std::to_string(pattern.nFieldHeight),
                              kExitUsage};
        if (pattern.nBoxWidth > command.nWidth || pattern.nBoxHeight > command.nHeight)
            throw CRunRefusal{"the pattern (" + std::to_string(pattern.nBoxWidth) + "x" +
                                  std::to_string(pattern.nBoxHeight) + ") does not fit --size " +
                                  std::to_string(command.nWidth) + "x" +
                                  std::to_string(command.nHeight),
                              kExitUsage};
        pattern.placement = PlacePattern(pattern.nBoxWidth, pattern.nBoxHeight, command.nWidth,
                                         command.nHeight, command.nWidth, command.nHeight, false);
    }
    return MakeLoadedBitLife(pattern);
}

// Writes the field's live cells to `path` in the format of its extension,
// with the notes of the file it came from.
void WriteOutput(const CBitLife& life, const std::string& path, const CPatternNotes& notes)
{
    // The writers store live and dead cells only, as the packed field holds
    // them.
    CPlayfield playfield(life.GetWidth(), life.GetHeight(), false);
    UnpackPlayfield(life, playfield);
    SavePatternFile(std::filesystem::path(path), playfield, notes);
}

// The extensions of the formats written, for a usage error: ".gameoflife,
// .rle or .cells".
std::string SaveExtensionList()
{
    std::string list;
    for (std::size_t i = 0; i < kSaveFormats.size(); ++i)
    {
        if (i > 0)
            list += i + 1 == kSaveFormats.size() ? " or " : ", ";
        list += kSaveFormats[i].szExtension;
    }
    return list;
}

// The lines "G P" gather here and go out in large pieces. A write that
// fails (a full disk, a closed pipe) ends the run at once: a CRunRefusal
// that says why.
class CLineBuffer
{
public:
    explicit CLineBuffer(std::ostream& out) : m_out(out)
    {
        m_text.reserve(kFlushAt + kLongestLine);
    }
    void Add(std::int32_t generation, std::uint32_t population)
    {
        // Each number has at most 10 digits.
        const std::size_t at = m_text.size();
        m_text.resize(at + kLongestLine);
        char* const begin = m_text.data() + at;
        char* end = std::to_chars(begin, begin + 10, generation).ptr;
        *end++ = ' ';
        end = std::to_chars(end, end + 10, population).ptr;
        *end++ = '\n';
        m_text.resize(at + static_cast<std::size_t>(end - begin));
        if (m_text.size() >= kFlushAt)
            Flush();
    }
    // Writes what was gathered and passes it on to the file.
    void Flush()
    {
        errno = 0;
        m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
        m_out.flush();
        m_text.clear();
        if (!m_out.good())
        {
            const int error = errno;
            throw CRunRefusal{std::string("cannot write the output: ") +
                              (error != 0 ? std::strerror(error) : "the write failed")};
        }
    }

private:
    static constexpr std::size_t kFlushAt = std::size_t{1} << 20;
    // Two numbers of 10 digits, a space and a newline. Generations are never negative here, so no
    // sign needs room.
    static constexpr std::size_t kLongestLine = 22;
    std::ostream& m_out;
    std::string m_text;
};

} // namespace

CCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CCommandLine command;
    bool run = false;
    bool optionsEnd = false;
    std::vector<std::string> files;
    std::vector<std::string> toolkitOptions;
    // The value of option `name` at args[i]: after '=' or the next argument.
    auto value = [&](std::size_t& i, std::string_view name, std::optional<std::string>& out) -> bool
    {
        const std::string& arg = args[i];
        if (arg.size() > name.size() && arg[name.size()] == '=')
        {
            out = arg.substr(name.size() + 1);
            return true;
        }
        if (i + 1 >= args.size())
            return false;
        out = args[++i];
        return true;
    };
    std::optional<std::string> generations;
    std::optional<std::string> size;
    std::optional<std::string> output;
    std::optional<std::string> rule;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        auto is = [&](std::string_view name)
        { return arg == name || (arg.rfind(name, 0) == 0 && arg[name.size()] == '='); };
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-")
        {
            files.push_back(arg);
            continue;
        }
        if (arg == "--")
        {
            optionsEnd = true;
            continue;
        }
        if (arg == "--help" || arg == "-h")
        {
            command.mode = CCommandLine::Mode::Help;
            return command;
        }
        if (arg == "--version")
        {
            command.mode = CCommandLine::Mode::Version;
            return command;
        }
        if (is("--run") || is("--size") || is("--output") || is("--rule"))
        {
            const std::string name = arg.substr(0, arg.find('='));
            std::optional<std::string>& slot = name == "--run"    ? generations
                                               : name == "--size" ? size
                                               : name == "--rule" ? rule
                                                                  : output;
            if (slot)
                return UsageError(name + " is given twice");
            if (!value(i, name, slot))
                return UsageError(name + " needs a value");
            run = run || name == "--run";
            continue;
        }
        if (arg.rfind("--", 0) == 0)
            return UsageError("unknown option " + arg);
        // A single-dash option is the toolkit's (window mode only).
        toolkitOptions.push_back(arg);
    }

    if (!run)
    {
        if (size || output || rule)
            return UsageError(std::string(size     ? "--size"
                                          : output ? "--output"
                                                   : "--rule") +
                              " needs --run");
        // The toolkit takes its options (and their values) first.
        command.mode = CCommandLine::Mode::Window;
        return command;
    }

    command.mode = CCommandLine::Mode::Run;
    if (!toolkitOptions.empty())
        return UsageError("unknown option " + toolkitOptions[0]);
    const auto count = ParseCount(*generations, INT32_MAX);
    if (!count)
        return UsageError("--run needs a number of generations from 0 to 2147483647, not \"" +
                          *generations + "\"");
    command.nGenerations = *count;
    if (size && !ParseSize(*size, command.nWidth, command.nHeight))
        return UsageError("--size needs WxH with each side from 1 to " +
                          std::to_string(kMaxPatternSide) + ", not \"" + *size + "\"");
    if (rule)
    {
        // A rule alone: the field comes from the file or --size.
        const CRuleText parsed = ParseRule(*rule);
        if (!parsed.IsValid() || parsed.nFieldWidth != 0 || parsed.nFieldHeight != 0)
            return UsageError("--rule needs a rule such as B3/S23, not \"" + *rule + "\"");
        command.rule = parsed.rule;
    }
    if (output)
    {
        if (FindSaveFormat(*output) == nullptr)
            return UsageError("--output needs a file name ending in " + SaveExtensionList() +
                              ", not \"" + *output + "\"");
        command.strOutput = *output;
    }
    if (files.empty())
        return UsageError("--run needs a pattern file");
    if (files.size() > 1)
        return UsageError("one pattern file only, not \"" + files[0] + "\" and \"" + files[1] +
                          "\"");
    command.strFile = files[0];
    return command;
}

CCommandLine ParseWindowArguments(const std::vector<std::string>& args)
{
    CCommandLine command;
    bool optionsEnd = false;
    for (const std::string& arg : args)
    {
        if (!optionsEnd && arg == "--")
        {
            optionsEnd = true;
            continue;
        }
        // A lone "-" passes as a file name, in step with ParseCommandLine.
        if (!optionsEnd && arg.size() > 1 && arg[0] == '-')
            return UsageError("unknown option " + arg);
        // An empty strFile means that no file was seen yet, so an empty argument in front of a
        // name is simply replaced by it, while one after a name is refused as a second file.
        if (!command.strFile.empty())
            return UsageError("one pattern file only, not \"" + command.strFile + "\" and \"" +
                              arg + "\"");
        command.strFile = arg;
    }
    return command;
}

std::string UsageText()
{
    return "Usage: brimora [FILE]\n"
           "       brimora --run N [--size WxH] [--rule R] [--output OUT] FILE\n"
           "Try 'brimora --help' for more information.\n";
}

std::string HelpText()
{
    return "Usage: brimora [FILE]\n"
           "       brimora --run N [--size WxH] [--rule R] [--output OUT] FILE\n"
           "Conway's Game of Life on a bounded playfield.\n"
           "\n"
           "With no option, opens the window, with FILE open when one is given.\n"
           "FILE is a Brimora pattern (.gameoflife), RLE (.rle), plaintext (.cells)\n"
           "or Life 1.06 (.lif, .life).\n"
           "\n"
           "  --run N        without a window: compute N generations of FILE and print\n"
           "                 one line \"G P\" per generation, G = 0 ... N, P its population\n"
           "  --size WxH     the field for a pattern that brings none (each side 1 to " +
           std::to_string(kMaxPatternSide) +
           ");\n"
           "                 without it, the field the window would choose (60 x 40 when\n"
           "                 the pattern fits)\n"
           "  --rule R       play the rule R (such as B36/S23) in place of the file's\n"
           "  --output OUT   after the run, write the last generation to OUT as\n"
           "                 .gameoflife, .rle or .cells (by OUT's extension)\n"
           "  -h, --help     print this help and exit\n"
           "  --version      print the version and exit\n"
           "\n"
           "Exit status: 0 done, 1 the file was refused (or OUT could not be written),\n"
           "2 a usage error. See brimora(6) for the keys and the mouse.\n";
}

std::string VersionText()
{
    return "brimora " BRIMORA_VERSION "\n";
}

int RunCommandLine(const CCommandLine& command, std::ostream& out, std::ostream& err)
{
    try
    {
        CPatternNotes notes;
        CBitLife life = LoadField(command, notes);
        if (command.rule)
            life.SetRule(*command.rule);
        // An output that would lose the rule is refused before the run.
        if (!command.strOutput.empty())
            if (const std::string lost =
                    RuleNotKeptText(command.strOutput, life.GetRule(), life.GetTopology());
                !lost.empty())
                throw CRunRefusal{lost};
        // The run needs live and dead only: the packed step, in bands on the
        // program's executor.
        CParallelExecutor& executor = CParallelExecutor::Shared();
        CLineBuffer lines(out);
        lines.Add(0, life.GetPopulation());
        // The first line goes out at once: an output that can't be written
        // is found before any generation is computed.
        lines.Flush();
        for (std::int32_t generation = 1; generation <= command.nGenerations; ++generation)
            lines.Add(generation, life.Step(executor));
        lines.Flush();
        if (!command.strOutput.empty())
        {
            try
            {
                WriteOutput(life, command.strOutput, notes);
            }
            catch (const CFileException& e)
            {
                CFileException named = e;
                named.m_strFileName = command.strOutput;
                throw CRunRefusal{PatternSaveErrorText(named)};
            }
        }
    }
    catch (const CRunRefusal& refusal)
    {
        // A refused file gets the window's text as it is; a misused option
        // is the command line's own error.
        if (refusal.nStatus == kExitUsage)
            err << "brimora: " << refusal.strText << '\n' << UsageText();
        else
            err << refusal.strText << '\n';
        return refusal.nStatus;
    }
    catch (const std::bad_alloc&)
    {
        err << kPatternMemoryText << '\n';
        return kExitRefused;
    }
    catch (const CMemoryException&)
    {
        err << kPatternMemoryText << '\n';
        return kExitRefused;
    }
    return kExitSuccess;
}

int ExecuteCommandLine(const CCommandLine& command, std::ostream& out, std::ostream& err)
{
    switch (command.mode)
    {
    case CCommandLine::Mode::Help:
        out << HelpText();
        return kExitSuccess;
    case CCommandLine::Mode::Version:
        out << VersionText();
        return kExitSuccess;
    case CCommandLine::Mode::Usage:
        err << "brimora: " << command.strError << '\n' << UsageText();
        return kExitUsage;
    case CCommandLine::Mode::Run:
        return RunCommandLine(command, out, err);
    case CCommandLine::Mode::Window:
        // Window mode has no work here and falls through to the usage status, so a caller must
        // open the window itself and not call this for it.
        break;
    }
    return kExitUsage;
}
