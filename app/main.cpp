// Brimora: Conway's Game of Life on a bounded playfield, animated in a window.
//
// The command line is read before any Qt object exists, so that --run,
// --help and --version work without a display; only the window mode makes
// the application object, which takes the toolkit's own options first.
#include "app/brimora_app.h"
#include "app/command_line.h"

#include <QString>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const CCommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (command.mode != CCommandLine::Mode::Window)
    {
        // A closed pipe is a failed write that the run reports, not a signal
        // that ends the process without a word.
        std::signal(SIGPIPE, SIG_IGN);
        return ExecuteCommandLine(command, std::cout, std::cerr);
    }

    CBrimoraApp app(argc, argv);
    const CCommandLine window =
        ParseWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (window.mode != CCommandLine::Mode::Window)
        return ExecuteCommandLine(window, std::cout, std::cerr);
    if (!app.InitInstance(QString::fromLocal8Bit(window.strFile.c_str())))
        return 1;
    return app.ExitInstance(CBrimoraApp::exec());
}
