// The game without its window: the user options, the current playfield, the
// run states with the generation and restart timers (through a
// CGameScheduler), the step cycle and the "as fast as possible" loop, which
// share one stagnation policy, the restart, the Reset point, strokes and the
// undo history. What it draws, shows and reports goes to a CGameHost.
//
// Run states: running and restart pending together give four (stopped,
// running, restart pending, running with a restart pending). ToggleRun
// starts (timer 0 at the interval, one step at once) or stops (timer 0 off);
// the policy stops the game (mode Stop) or stops it and arms the one-shot
// timer 1 (mode Restart), whose tick starts a new random game, or loads the
// remembered file again, and runs it.
//
// Whole-field changes: every new field goes through Replace. Inside
// RunFieldCommand (a user's New, Open, Paste, a new game from the options)
// the field replaced becomes an undo step; elsewhere (the restart, the first
// game) the history is forgotten with the game it belongs to.
//
// Pure C++: no window, no Qt.
#pragma once

#include "core/playfield.h"
#include "game/field_editor.h"
#include "game/flat_out_stepper.h"
#include "game/game_host.h"
#include "game/options.h"
#include "game/speed_steps.h"
#include "game/stroke.h"
#include "game/undo_stack.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The generation counter is a signed 32-bit number: a running game stops
// once it reaches this, two flat-out ticks short of the largest one, and a
// step from it is refused.
inline constexpr std::int32_t kLastGeneration = 2147483647 - 2000;

class CGameModel
{
public:
    // `tickCount` is a steady millisecond clock; `random` the draws of new
    // games (empty: a random device). Starts with an empty 0 x 0 playfield.
    CGameModel(CGameHost& host, CGameScheduler& scheduler, std::function<std::uint64_t()> tickCount,
               CRandomSource random = {});

    [[nodiscard]] COptions& Options() { return m_options; }
    [[nodiscard]] const COptions& Options() const { return m_options; }
    // The rule and topology a new random game plays (the stored Rule and
    // Topology settings); a loaded pattern plays its own.
    [[nodiscard]] CRuleSetting& NewGameRule() { return m_newGameRule; }
    [[nodiscard]] const CRuleSetting& NewGameRule() const { return m_newGameRule; }
    [[nodiscard]] CPlayfield& Playfield() { return *m_pPlayfield; }
    [[nodiscard]] const CPlayfield& Playfield() const { return *m_pPlayfield; }
    [[nodiscard]] bool IsRunning() const { return m_bRunning; }
    [[nodiscard]] bool IsRestartPending() const { return m_bRestartPending; }
    // The pattern file the game came from (UTF-8); empty for a random game.
    [[nodiscard]] const std::string& FilePath() const { return m_strFilePath; }
    void SetFilePath(const std::string& path);
    // Earliest tick of the next status-pane refresh by the step cycle.
    [[nodiscard]] std::uint64_t NextStatusTick() const { return m_nNextStatusTick; }

    // A new random game of the options' size, density and drawing mode.
    // Returns whether its playfield was built; when it could not be, the old
    // one stays (and is seeded anew) and the host shows the failure.
    bool NewGame();
    void ToggleRun();
    // The step cycle, to be run at the host's event boundary: compute, the
    // host's frame, swap, status panes, the stagnation policy.
    void StepCycle();
    // Timer tick: kGenerationTimer steps (flat out: many generations),
    // kRestartTimer restarts.
    void OnTimer(int timerId);
    // Memory ran out: the game stops with no timer armed.
    void StopAfterOutOfMemory();

    // `playfield` becomes the current one, then the old one is destroyed;
    // the options take its size and `bDrawAsBitmap`, the file path becomes
    // `filePath` and a full redraw is due.
    void Replace(std::unique_ptr<CPlayfield> playfield, bool bDrawAsBitmap,
                 const std::string& filePath);
    // Puts `playfield` in place as it is: no undo step, no new Reset point.
    void InstallPlayfield(std::unique_ptr<CPlayfield> playfield);
    // Runs a user's command that may replace the whole field: each Replace in
    // it keeps the field it replaces as an undo step.
    void RunFieldCommand(const std::function<void()>& command);

    // Undo and Redo of strokes and whole-field changes.
    void Undo();
    void Redo();
    [[nodiscard]] const CUndoStack& UndoStack() const { return m_undo; }
    // The game was saved: unchanged now, and changed again by any step of
    // Undo or Redo away from it.
    void MarkSaved();
    // Clear: every cell empty, the generation stays; undoable.
    void Clear();
    // Back to the Reset point (generation 0 of the game, with what was drawn
    // before its first step) and stopped; undoable.
    void Reset();

    // The stroke being drawn; EndStroke ends it as one undo step.
    [[nodiscard]] CStroke& Stroke() { return m_stroke; }
    void EndStroke();
    // The selection, the floating paste and whether the user changed the
    // field since it was opened, saved or newly made.
    [[nodiscard]] CFieldEditor& Editor() { return m_editor; }
    // An edit of the selection or a stamp is in place: one undo step, the
    // field changed, its cells drawn again.
    void AfterRegionEdit(CRegionEdit edit);

    // Faster or Slower: the next step of the interval, beyond the fastest
    // "as fast as possible" (the generation timer then has period 0); stored
    // at once and named in the status bar.
    void ChangeSpeed(bool faster);
    [[nodiscard]] bool IsFlatOut() const { return m_bFlatOut; }
    [[nodiscard]] bool CanGoSlower() const;
    // Leaves "as fast as possible" for the interval option; the generation
    // timer follows one new period from now while running.
    void ApplyInterval();
    // The engine of "as fast as possible".
    [[nodiscard]] CFlatOutStepper& FlatOutStepper() { return m_flatOut; }

private:
    // After the step: status panes, then the stagnation policy.
    void AfterStep(bool fading);
    // Whether the game is at kLastGeneration: then it stops (with a message)
    // and no generation follows.
    bool StopsAtTheLastGeneration();
    // One tick "as fast as possible": generations for about 15 ms of work,
    // then one full redraw.
    void FlatOutTick();
    // The Reset point is taken just before a game's first step.
    void TakeResetPoint();
    void BeforeFieldReplaced();
    [[nodiscard]] CViewFieldState FieldState() const;
    void UndoOrRedo(bool undo);

    CGameHost& m_host;
    CGameScheduler& m_scheduler;
    std::function<std::uint64_t()> m_tickCount;
    CRandomSource m_random;

    COptions m_options;
    CRuleSetting m_newGameRule;
    std::unique_ptr<CPlayfield> m_pPlayfield;
    bool m_bRunning = false;
    bool m_bRestartPending = false;
    std::uint64_t m_nNextStatusTick = 0;
    std::string m_strFilePath;

    bool m_bFlatOut = false;
    CFlatOutMeter m_flatOutMeter;
    CFlatOutStepper m_flatOut;

    CUndoStack m_undo;
    bool m_bRecordFieldChange = false;
    std::shared_ptr<const CFieldSnapshot> m_pResetPoint;
    CStroke m_stroke;
    CFieldEditor m_editor;
};
