// What the game model asks of the window it runs in: two timers, and the
// drawing, status and reports of a window. The view implements both; tests of
// the model hand in fakes.
//
// Pure C++: no window, no Qt.
#pragma once

#include "platform/base/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

// The timer ids: the generation timer and the one-shot restart timer.
inline constexpr int kGenerationTimer = 0;
inline constexpr int kRestartTimer = 1;

// Two timers, kGenerationTimer and kRestartTimer, whose ticks come back to
// CGameModel::OnTimer. SetTimer arms `id` with a period of `elapseMs`,
// restarting it when it runs (period 0: as often as the event loop allows);
// KillTimer stops it.
class CGameScheduler
{
public:
    virtual void SetTimer(int id, int elapseMs) = 0;
    virtual void KillTimer(int id) = 0;

    CGameScheduler() = default;
    virtual ~CGameScheduler() = default;
    CGameScheduler(const CGameScheduler&) = delete;
    CGameScheduler& operator=(const CGameScheduler&) = delete;
    CGameScheduler(CGameScheduler&&) = delete;
    CGameScheduler& operator=(CGameScheduler&&) = delete;
};

class CGameHost
{
public:
    // One step cycle at the window's event boundary: CGameModel::StepCycle,
    // where running out of memory stops the game instead of leaving.
    virtual void StepAndDraw() = 0;
    // Whether the window has a client area to draw in; without one the step
    // cycle computes nothing.
    virtual bool HasClientArea() = 0;
    // Draws the frame of the generation just computed (in the playfield's
    // next buffer, before the swap).
    virtual void DrawFrame() = 0;
    // The whole picture is redrawn at the next paint.
    virtual void RequestFullRedraw() = 0;
    // The cells an edit changed are drawn again.
    virtual void RedrawCells(const std::vector<CPoint>& cells) = 0;
    // Writes `value` into status pane `pane` (1 generation, 2 population)
    // when the status bar is shown.
    virtual void WritePane(int pane, std::int64_t value) = 0;
    // Shows `text` for a few seconds in the status bar's message pane.
    virtual void ShowStatusMessage(const std::string& text) = 0;
    // The application's idle-time update, at once.
    virtual void IdleUpdate() = 0;
    // The warning "Failed: " and `what`.
    virtual void ShowFailure(const std::string& what) = 0;
    // The restart loads the pattern file at `path` again (the model has
    // forgotten the path; a successful load sets it again). The host reports
    // whatever goes wrong itself.
    virtual void ReloadPattern(const std::string& path) = 0;
    // The file path, or whether the field was changed by the user, changed
    // (the window's title follows both).
    virtual void FilePathChanged() = 0;
    // A new field took the old one's place (its picture starts at the fit
    // zoom).
    virtual void FieldReplaced() = 0;
    // A speed command changed the interval, which is stored at once.
    virtual void OptionsChanged() = 0;

    CGameHost() = default;
    virtual ~CGameHost() = default;
    CGameHost(const CGameHost&) = delete;
    CGameHost& operator=(const CGameHost&) = delete;
    CGameHost(CGameHost&&) = delete;
    CGameHost& operator=(CGameHost&&) = delete;
};
