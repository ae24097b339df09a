// The process-wide services of the game view and the main frame: the tick
// clock, the prompts, the profile, the main window's message bar, the
// application's idle-time update, the runner of modal dialogs, the random
// source of new games and the clipboard. The view and the frame receive them at construction;
// the program runs with QtServices(), tests hand in fakes of their own, so no
// part of the program reaches for a global to find them.
//
// The processor level of the kernels and the DIB creation failure stay seams
// of the layer that owns them (platform/base/cpu_features.h, dib.h): only the
// tests and benchmarks use them, the view and the frame never do.
#pragma once

#include "core/playfield.h"
#include "platform/qt/qt_profile.h"

#include <cstdint>
#include <functional>

class CClipboard;
class CMessageBar;
class CUserPrompts;
class QDialog;

// Runs a dialog, already filled, modally: IDOK or IDCANCEL.
using CModalRunner = std::function<int(QDialog&)>;

// tickCount, pPrompts and runModal must be set; the others may stay empty.
struct CServices
{
    // Milliseconds of a steady clock.
    std::function<std::uint64_t()> tickCount;
    // Message boxes and file dialogs (not owned; outlives the view and the
    // frame).
    CUserPrompts* pPrompts = nullptr;
    // Where the options and the view flags are stored.
    CProfile profile;
    // The main window's message bar, or null when there is none (not owned).
    // The frame puts its own status bar here for its view.
    CMessageBar* pMessageBar = nullptr;
    // The application's idle-time update, run at once (OnIdle(-1)); empty
    // does nothing.
    std::function<void()> idleUpdate;
    // Runs the options dialog and the About box.
    CModalRunner runModal;
    // The random draws of a new game; empty: a random device.
    CRandomSource randomSource;
    // The clipboard of Cut, Copy and Paste (not owned), or null when there is
    // none: the three commands are then disabled.
    CClipboard* pClipboard = nullptr;
};

// The program's services: GetTickCount64, the Qt prompts, the user's own
// profile, no message bar and no idle update yet (the frame and the
// application fill them in), QDialog::exec, a random device and the desktop's
// clipboard.
[[nodiscard]] CServices QtServices();
