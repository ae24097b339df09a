// The command line, read before any window or application object exists:
//
//     brimora [FILE]                                        the window (with FILE open)
//     brimora --run N [--size WxH] [--output OUT] FILE      no window, no display
//     brimora --help | --version
//
// The run loads FILE (a .gameoflife file, RLE, plaintext or Life 1.06),
// computes N generations on its bounded field with every idle core, prints a line
// "G P" (generation G = 0 ... N, population P) per generation to standard
// output and, with --output, writes the last generation to OUT in the format
// of OUT's extension. --size gives the field for the formats that bring none;
// without it a pattern is placed as opening it would place it with the
// options' first values (60 x 40). Nothing here needs a display or Qt: the
// file goes through the pattern pipeline (patterns/pattern_pipeline.h), as
// the window's files do, and a failed write of the lines ends the run.
#pragma once

#include "core/rule.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// Exit statuses.
constexpr int kExitSuccess = 0;
constexpr int kExitRefused = 1; // the file, writing the lines or writing OUT failed; why on stderr
constexpr int kExitUsage = 2;   // the command line is wrong; a usage line on stderr

struct CCommandLine
{
    enum class Mode
    {
        Window,  // the window, with strFile open when it is not empty
        Run,     // the run without a window
        Help,    // print the help text
        Version, // print the version
        Usage,   // a usage error, strError says which
    };
    Mode mode = Mode::Window;
    std::string strFile;
    std::int32_t nGenerations = 0;
    // The field of --size, 0 x 0 without one.
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    std::string strOutput; // --output, empty without one
    // --rule: the rule the run plays in place of the file's.
    std::optional<CRule> rule;
    std::string strError; // for Mode::Usage
};

// Reads the arguments after the program name. Options may come in any order,
// as "--run N" or "--run=N"; "--" ends the options. In window mode arguments
// starting with a single '-' are left for the toolkit, which takes its own
// (-platform, -style ...) when the application object is made: call
// ParseWindowArguments with what it leaves to find the file.
[[nodiscard]] CCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The file of window mode from the arguments the toolkit left: at most one,
// which must not look like an option. Mode::Window or Mode::Usage.
[[nodiscard]] CCommandLine ParseWindowArguments(const std::vector<std::string>& args);

// The texts of --help and --version, and the usage line of a usage error.
[[nodiscard]] std::string HelpText();
[[nodiscard]] std::string VersionText();
[[nodiscard]] std::string UsageText();

// Carries out Mode::Run, writing the lines to `out` and any message to `err`;
// returns the exit status (kExitSuccess, kExitRefused or kExitUsage).
int RunCommandLine(const CCommandLine& command, std::ostream& out, std::ostream& err);

// Writes what Help, Version and Usage print (to out, out and err) and returns
// their exit status; Run as RunCommandLine. Mode::Window is not handled here.
int ExecuteCommandLine(const CCommandLine& command, std::ostream& out, std::ostream& err);
