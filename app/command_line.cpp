#include "app/command_line.h"

#include "core/bit_life.h"
#include "core/playfield.h"
#include "game/option_limits.h"
#include "game/pattern_commands.h"
#include "patterns/json_document.h"
#include "patterns/mapped_file.h"
#include "patterns/packed_pattern.h"
#include "patterns/pattern_file.h"
#include "patterns/plaintext.h"
#include "patterns/rle.h"
#include "patterns/text_pattern.h"
#include "platform/base/archive.h"
#include "platform/base/parallel_executor.h"
#include "platform/base/save_file.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace
{

// The formats --output writes, by extension.
enum class COutputFormat
{
    None,
    Json,
    Rle,
    Plaintext,
};

// The extension of a file name, lower case, with its dot ("" when none).
std::string LowerExtension(const std::string& name)
{
    std::string extension = std::filesystem::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

COutputFormat OutputFormatOf(const std::string& name)
{
    const std::string extension = LowerExtension(name);
    if (extension == ".gameoflife")
        return COutputFormat::Json;
    if (extension == ".rle")
        return COutputFormat::Rle;
    if (extension == ".cells")
        return COutputFormat::Plaintext;
    return COutputFormat::None;
}

CCommandLine UsageError(std::string text)
{
    CCommandLine command;
    command.mode = CCommandLine::Mode::Usage;
    command.strError = std::move(text);
    return command;
}

// A whole decimal number in 0 ... max, or nothing.
std::optional<std::int32_t> ParseCount(std::string_view text, std::int32_t max)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > max)
        return std::nullopt;
    return value;
}

// "WxH" (or "WXH") with both sides in 1 ... kMaxPatternSide.
bool ParseSize(std::string_view text, std::int32_t& width, std::int32_t& height)
{
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string_view::npos)
        return false;
    const auto w = ParseCount(text.substr(0, cross), kMaxPatternSide);
    const auto h = ParseCount(text.substr(cross + 1), kMaxPatternSide);
    if (!w || !h || *w == 0 || *h == 0)
        return false;
    width = *w;
    height = *h;
    return true;
}

// The user's text of a file that could not be read, or changed while it
// was: the window's report and its informative line, the system's reason.
std::string UnreadableFileText(const std::string& path, const std::string& reason)
{
    CFileException e(CFileException::accessDenied, -1, path);
    e.m_strReason = reason;
    std::string text = PatternFileErrorText(e, false).toStdString();
    const QString detail = PatternFileErrorDetail(e, false);
    if (!detail.isEmpty())
        text += "\n" + detail.toStdString();
    return text;
}

// Why a run stops before its first generation: the text for standard error
// and the exit status.
struct CRunRefusal
{
    std::string strText;
    int nStatus = kExitRefused;
};

std::unique_ptr<CPlayfield> LoadJson(const CCommandLine& command)
{
    if (command.nWidth != 0)
        throw CRunRefusal{"--size can't be used with a .gameoflife file: it brings its own size",
                          kExitUsage};
    CJsonDocument document{std::filesystem::path(command.strFile)};
    // As the window loads it: the bytes count only while the file is unchanged.
    auto checkUnchanged = [&]
    {
        if (!document.CheckFileUnchanged())
            throw CRunRefusal{UnreadableFileText(command.strFile, document.GetFileFailureText())};
    };
    if (document.m_nStatus == kJsonNothingRead)
        throw CRunRefusal{UnreadableFileText(command.strFile, document.GetFileFailureText())};
    if (document.m_nStatus != kJsonValid)
    {
        const std::string message = PatternFormatErrorText(document).toStdString();
        checkUnchanged();
        throw CRunRefusal{message};
    }
    std::unique_ptr<CPlayfield> playfield;
    try
    {
        playfield = BuildPatternPlayfield(document, false);
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        checkUnchanged();
        throw CRunRefusal{e.what()};
    }
    checkUnchanged();
    return playfield;
}

CBitLife LoadText(const CCommandLine& command, CPatternFormat format, std::string_view text)
{
    CTextPattern pattern;
    try
    {
        pattern = ReadTextPattern(format, text);
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        throw CRunRefusal{e.what()};
    }
    CPatternPlacement placement;
    if (command.nWidth != 0)
    {
        const bool bounded = pattern.m_nFieldWidth != 0 || pattern.m_nFieldHeight != 0;
        if (bounded &&
            (pattern.m_nFieldWidth != command.nWidth || pattern.m_nFieldHeight != command.nHeight))
            throw CRunRefusal{"--size " + std::to_string(command.nWidth) + "x" +
                                  std::to_string(command.nHeight) +
                                  " disagrees with the pattern's bounded field " +
                                  std::to_string(pattern.m_nFieldWidth) + "x" +
                                  std::to_string(pattern.m_nFieldHeight),
                              kExitUsage};
        if (pattern.m_nWidth > command.nWidth || pattern.m_nHeight > command.nHeight)
            throw CRunRefusal{"the pattern (" + std::to_string(pattern.m_nWidth) + "x" +
                                  std::to_string(pattern.m_nHeight) + ") does not fit --size " +
                                  std::to_string(command.nWidth) + "x" +
                                  std::to_string(command.nHeight),
                              kExitUsage};
        placement = PlacePattern(pattern.m_nWidth, pattern.m_nHeight, command.nWidth,
                                 command.nHeight, command.nWidth, command.nHeight, false);
    }
    else
    {
        placement = PlacePattern(pattern, kDefaultFieldWidth, kDefaultFieldHeight, false);
    }
    // The run steps the packed field; the byte playfield is made only for
    // --output.
    return BuildTextPatternBitLife(pattern, placement);
}

// The live cells of the run's file, or a CRunRefusal.
CBitLife LoadField(const CCommandLine& command)
{
    // A .gameoflife file goes to its own reader whatever it holds, so that
    // its refusals are the window's; other files are told by their bytes.
    if (SniffPatternFile(command.strFile, {}) == CPatternFormat::Json)
        return PackPlayfield(*LoadJson(command));
    CMappedFile file;
    if (!file.Open(std::filesystem::path(command.strFile)) ||
        !file.Map(static_cast<std::uint32_t>(file.GetFileSize())))
        throw CRunRefusal{UnreadableFileText(command.strFile, file.GetFailureText())};
    const std::string_view text(reinterpret_cast<const char*>(file.GetData()),
                                file.GetDataLength());
    const CPatternFormat format = SniffPatternFile(command.strFile, text);
    if (format == CPatternFormat::Json)
    {
        file.Close();
        return PackPlayfield(*LoadJson(command));
    }
    std::optional<CBitLife> life;
    std::optional<CRunRefusal> refusal;
    try
    {
        if (format == CPatternFormat::Unknown)
            throw CRunRefusal{kUnknownPatternText};
        life = LoadText(command, format, text);
    }
    catch (const CRunRefusal& e)
    {
        refusal = e;
    }
    // What was read counts only if the file stayed as it was meanwhile.
    if (!file.CheckUnchanged())
        throw CRunRefusal{UnreadableFileText(command.strFile, file.GetFailureText())};
    if (refusal)
        throw *refusal;
    return std::move(*life);
}

// Writes the field's live cells to `path` in `format`, through a new file
// that replaces an existing one only when every byte is written.
void WriteOutput(const CBitLife& life, const std::string& path, COutputFormat format)
{
    // The writers store live and dead cells only, as the packed field holds
    // them.
    CPlayfield playfield(life.GetWidth(), life.GetHeight(), false);
    UnpackPlayfield(life, playfield);
    CSaveFile file{std::filesystem::path(path)};
    CArchive ar(&file, CArchive::store, 1 << 16);
    if (format == COutputFormat::Json)
    {
        WritePatternFile(ar, playfield);
    }
    else
    {
        const CPatternNotes notes = NamedNotes(std::filesystem::path(path).stem().string());
        const std::string text = format == COutputFormat::Rle
                                     ? FormatRle(playfield, notes, CRleExtent::Field)
                                     : FormatPlaintext(playfield, notes);
        ar.Write(text.data(), text.size());
    }
    ar.Close();
    file.Commit();
}

// The lines "G P" gather here and go out in large pieces.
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
    void Flush()
    {
        m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
        m_text.clear();
    }

private:
    static constexpr std::size_t kFlushAt = std::size_t{1} << 20;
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
        if (OutputFormatOf(*output) == COutputFormat::None)
            return UsageError("--output needs a file name ending in .gameoflife, .rle or .cells, "
                              "not \"" +
                              *output + "\"");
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
        if (!optionsEnd && arg.size() > 1 && arg[0] == '-')
            return UsageError("unknown option " + arg);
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
        CBitLife life = LoadField(command);
        if (command.rule)
            life.SetRule(*command.rule);
        // The run needs live and dead only: the packed step, in bands on the
        // program's executor.
        CParallelExecutor& executor = CParallelExecutor::Shared();
        CLineBuffer lines(out);
        lines.Add(0, life.GetPopulation());
        for (std::int32_t generation = 1; generation <= command.nGenerations; ++generation)
            lines.Add(generation, life.Step(executor));
        lines.Flush();
        out.flush();
        if (!command.strOutput.empty())
        {
            try
            {
                WriteOutput(life, command.strOutput, OutputFormatOf(command.strOutput));
            }
            catch (const CFileException& e)
            {
                CFileException named = e;
                named.m_strFileName = command.strOutput;
                throw CRunRefusal{PatternFileErrorText(named, true).toStdString()};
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
        err << PatternMemoryErrorText().toStdString() << '\n';
        return kExitRefused;
    }
    catch (const CMemoryException&)
    {
        err << PatternMemoryErrorText().toStdString() << '\n';
        return kExitRefused;
    }
    return out.good() ? kExitSuccess : kExitRefused;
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
        break;
    }
    return kExitUsage;
}
