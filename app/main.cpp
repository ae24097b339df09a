// Brimora: Conway's Game of Life on a bounded playfield, animated in a window.
#include "app/brimora_app.h"

int main(int argc, char** argv)
{
    CBrimoraApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    return app.ExitInstance(CBrimoraApp::exec());
}
