// The window in which the game runs and the object that owns it: the current
// playfield, the user options, the drawing resources, the generation timer
// (id 0) and the one-shot restart timer (id 1), the step cycle and the
// stagnation policy, and the game and pattern commands.
//
// Painting: the view keeps a backing image of its client area in device pixels
// (the surface of its render target). A full redraw (OnDraw2D) repaints the
// whole image when the view was invalidated or resized; an incremental frame
// (StepAndDraw) paints into it and asks for one repaint, which only blits.
//
// The view finds the clock, the prompts, the profile, the message bar and the
// idle update in the services it is given at construction (game/services.h).
//
// Editing (game/view_editing.cpp): the mouse draws cells between generations,
// the wheel, keys and drags zoom and pan through the view transform (the fit
// zoom is the plain cell lattice and the picture of every new field), strokes
// and whole-field changes go on the undo stack, and the speed commands step
// the interval, up to "as fast as possible".
#pragma once

#include "core/playfield.h"
#include "game/field_editor.h"
#include "game/options.h"
#include "game/services.h"
#include "game/speed_steps.h"
#include "game/undo_stack.h"
#include "patterns/text_pattern.h"
#include "platform/base/archive.h"
#include "platform/base/geometry.h"
#include "platform/qt/cmd_ui.h"
#include "render/view_transform.h"

#include <QBasicTimer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
class CRenderTarget;
class CImageRenderTarget;
class CD2DSolidColorBrush;
class CD2DTextFormat;
class CParallelExecutor;
class QPainter;

// The stagnation policy leaves a game alone until it is past this generation.
constexpr std::int32_t kStagnationFromGeneration = 150;

class CChildView : public QWidget
{
public:
    explicit CChildView(QWidget* parent = nullptr, CServices services = QtServices());
    ~CChildView() override;
    CChildView(const CChildView&) = delete;
    CChildView& operator=(const CChildView&) = delete;

    // Window creation: loads the options, starts a new game and runs it.
    // Returns 0 (-1 would fail the creation).
    int OnCreate();

    // Commands and their update handlers. OnCmdMsg carries out command `id`
    // when the view handles it and returns whether it did; OnUpdateCmdUI fills
    // `ui` when the view has an update handler for ui.m_nID and says so.
    bool OnCmdMsg(unsigned id);
    bool OnUpdateCmdUI(CCmdUI& ui);

    // A new random game of the options' size, density and drawing mode.
    // Returns whether its playfield was built; when it could not be, the old
    // one stays (and is seeded anew), as the warning tells the user.
    bool NewGame();
    void ToggleRun();
    // One step cycle: compute, draw, swap, report, the stagnation policy. It
    // is its own event boundary: running out of memory stops the game.
    void StepAndDraw();
    // Timer tick: 0 the generation timer, 1 the restart timer. The restart
    // makes a new game or loads the remembered file again; a file that can no
    // longer be loaded is reported and forgotten, and the game runs on.
    void OnTimer(int timerId);
    void OnUpdateGeneration(CCmdUI* pCmdUI);
    void OnUpdatePopulation(CCmdUI* pCmdUI);
    void OnUpdateRunStop(CCmdUI* pCmdUI);
    void OnUpdateSingleStep(CCmdUI* pCmdUI);

    // The user options (game/options.h); they change through the options
    // dialog and the speed commands.
    [[nodiscard]] COptions& Options() { return m_options; }
    [[nodiscard]] const COptions& Options() const { return m_options; }
    // User options record and its stored form.
    void SerializeOptions(CArchive& ar);
    void LoadOptions();
    void SaveOptions();

    // Pattern files.
    void OnFileOpen();
    void OnFileSaveAs();
    // Loads the pattern file at `path`, in any of the formats read (JSON,
    // RLE, plaintext, Life 1.06); reports content problems itself, the file's
    // path as the report's informative line. A text pattern is placed on a
    // field as PlacePattern says, and the options take that field's size and
    // drawing mode. Throws CFileException when the file cannot be opened or
    // mapped. `path` may name a resource (":/patterns/..").
    void LoadPattern(const QString& path);
    // Opens `path` as File > Open does once a file is chosen: LoadPattern,
    // with every failure reported; the game goes on as it was after one. The
    // way in of a dropped file, a sample and the file named at start-up.
    void OpenPattern(const QString& path);

    // The clipboard (game/pattern_exchange.cpp). Copy puts the population on
    // it as RLE text trimmed to the live cells; Cut copies, then empties the
    // field; Paste starts a game from RLE, plaintext, Life 1.06 or JSON text
    // as LoadPattern does from a file (with no file path), and reports text
    // in none of them, leaving the game as it was.
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    // Copy and Cut want a live cell, Paste text on the clipboard; all three
    // a clipboard in the services.
    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnUpdateEditPaste(CCmdUI* pCmdUI);

    // The selection and the floating paste (game/view_selection.cpp), kept
    // by the field editor (game/field_editor.h). With a selection, Copy, Cut
    // and Clear act on it; without one, the selection commands act on the
    // live cells' box. Paste on a field with cells floats the clipboard's
    // pattern under the mouse until a left click stamps it; a pattern larger
    // than the field, or a paste on an empty field, starts a new game as
    // Paste as New Game always does. Each edit is one undo step.
    bool OnEditCommand(unsigned id);
    bool OnUpdateEditCommand(CCmdUI& ui);
    void OnEditPasteNewGame();
    [[nodiscard]] const CFieldEditor& Editor() const { return m_editor; }

    // Whether the user changed the field since it was opened, saved or newly
    // made (the title then starts with '*').
    [[nodiscard]] bool IsModified() const { return m_editor.IsChanged(); }
    // Before a way out that would discard a changed field: asks "Save the
    // changes to NAME?" and returns whether to go on (Save that saved, or
    // Discard); Cancel, or a save that was cancelled or failed, returns false
    // with everything as it was. An unchanged field goes on without a question.
    bool SaveModified();

    // The one way a whole new field takes the current one's place, for every
    // command that replaces it (New, Open and the other ways in, Paste, Cut)
    // and for the restart: `playfield` becomes m_pPlayfield, then the old one
    // is destroyed; the options take its size and `bDrawAsBitmap`, the file
    // path becomes `filePath` (empty: none) and a full redraw is due. This is
    // where an undo history hooks in: on entry the field, size, drawing mode
    // and path being replaced are still in place, and every caller has made
    // its checks, so a refused file or text never gets here.
    void ReplacePlayfield(std::unique_ptr<CPlayfield> playfield, bool bDrawAsBitmap,
                          const QString& filePath);
    // Sets m_strFilePath and the window's title ("glider.rle - Brimora", or
    // "Brimora" without a file). Write m_strFilePath only through here (the
    // frame's update pass brings the title in line after any other write).
    void SetFilePath(const QString& path);
    // Brings the title of the view's window in line with m_strFilePath.
    void UpdateWindowTitle();
    // The folder the file dialogs start in: the last one a file was chosen
    // in ("Settings/LastFolder"), empty when none was.
    [[nodiscard]] QString GetLastFolder() const;

    // Options dialog command.
    void OnOptions();

    // Editing, zoom and pan, undo, reset and speed (game/view_editing.cpp).
    void OnEditUndo();
    void OnEditRedo();
    void OnEditClear();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    // Returns to the Reset point (generation 0 of the game, with what was
    // drawn before its first step) and stops; undoable.
    void OnGameReset();
    void OnGameFaster();
    void OnGameSlower();
    // Faster is disabled while running as fast as possible, Slower at the
    // slowest step.
    void OnUpdateGameFaster(CCmdUI* pCmdUI);
    void OnUpdateGameSlower(CCmdUI* pCmdUI);
    void OnViewZoomIn();
    void OnViewZoomOut();
    void OnViewFit();
    // Carries out a user's command that may replace the whole field (New,
    // Open, Cut, Paste, a new game from the options): each replacement it
    // makes (ReplacePlayfield) keeps the field it replaces as an undo step.
    void RunFieldCommand(const std::function<void()>& command);
    // Called just before the field is replaced: inside RunFieldCommand the
    // field becomes an undo step, elsewhere (the restart after stagnation,
    // the first game) the history is forgotten, since it belongs to the
    // replaced game. A stroke being drawn ends first.
    void BeforeFieldReplaced();
    // A new game or a loaded field is in place: the fit zoom, and a new Reset
    // point at its first step.
    void OnFieldReplaced();
    // The transform from cells to the client rectangle, brought up to date
    // with the client and the field.
    [[nodiscard]] const CViewTransform& ViewTransform();
    // Draws with the mouse: cells on the line from `from` to `to` (device
    // pixels) get `state` as one stroke with what was drawn since BeginStroke.
    void BeginStroke(CellState state, CPoint at);
    void ContinueStroke(CPoint to);
    void EndStroke();
    // "As fast as possible" is on (the generation timer then has period 0).
    [[nodiscard]] bool IsFlatOut() const { return m_bFlatOut; }
    // Threads of the "as fast as possible" step (core/step_pool.h): 0 the
    // program's executor (the default), 1 the single-threaded step, more an
    // executor of that many threads. Every generation is the same.
    void SetStepThreads(unsigned threads);
    [[nodiscard]] const CUndoStack& UndoStack() const { return m_undo; }

    // Drawing (game/view_drawing.cpp): the resources on the render target, the
    // chart with the view's options and the full redraw.
    void CreateDrawingResources();
    void CreateTextFormats(CRenderTarget& target);
    void DrawChart(CRenderTarget& target, CRect chart);
    // The full redraw into the render target: clears and draws the whole game.
    void OnDraw2D();
    // Device pixels per DIP of `target` (its resolution / 96; 1 when unknown).
    [[nodiscard]] static float DrawingScale(const CRenderTarget& target);
    // The cell radius option, in DIPs, as device pixels of `target` (at
    // least 1; the option itself at 96 dpi).
    [[nodiscard]] int CellRadiusPixels(const CRenderTarget& target) const;
    // The chart's rectangle over `client` (device pixels) on `target`: laid
    // out in DIPs, widened to whole device pixels; ChartRectFromClient at
    // 96 dpi.
    [[nodiscard]] static CRect ChartRectPixels(const CRenderTarget& target, const CRect& client);
    // Draws the chart as the view shows it over `client`: laid out in DIPs
    // and scaled to the target's resolution (DrawChart at 96 dpi).
    void DrawChartOver(CRenderTarget& target, const CRect& client);
    // Invalidates the whole client area (the next paint is a full redraw).
    void OnRepaintRequest();

    // The client rectangle in device pixels; empty while the view is hidden,
    // minimised or has no area.
    [[nodiscard]] CRect GetClientRect() const;
    [[nodiscard]] CRenderTarget& GetRenderTarget();
    // The window render target over the backing image.
    [[nodiscard]] CImageRenderTarget& GetImageRenderTarget() { return *m_pRenderTarget; }

    // Window timers 0 (generation) and 1 (restart). SetTimer arms `id` with a
    // period of `elapseMs`, restarting it when it runs; KillTimer stops it.
    void SetTimer(int id, int elapseMs);
    void KillTimer(int id);
    // Whether timer `id` is armed, its period and the tick-clock time of its
    // last arming (for the step cycle's readers and the tests).
    [[nodiscard]] bool IsTimerActive(int id) const;
    [[nodiscard]] int GetTimerPeriod(int id) const;
    [[nodiscard]] std::uint64_t GetTimerArmedTick(int id) const;

    // The services the view was given.
    [[nodiscard]] const CServices& GetServices() const { return m_services; }

    // The boundary of the Qt entry points of the view and its frame (events,
    // actions), which no exception may leave: runs `action`; when memory runs
    // out in it (std::bad_alloc, CMemoryException), the game stops with no
    // timer armed and the memory report is shown as soon as the event is
    // over, once until the next command reaches the view (OnCmdMsg), so a
    // paint that keeps failing asks nothing more of the user. Returns whether
    // `action` ran to its end.
    bool RunAtEventBoundary(const std::function<void()>& action);

    // Tests: draw on `target` (not owned) instead of the window render target,
    // or on the window render target again with null.
    void SetRenderTargetForTesting(CRenderTarget* target) { m_pTestRenderTarget = target; }

    // View flags; set by the frame before the window is created.
    int m_nViewFlags = 0;
    std::unique_ptr<CPlayfield> m_pPlayfield;
    bool m_bRunning = false;
    bool m_bRestartPending = false;
    std::uint64_t m_nNextStatusTick = 0;
    std::int32_t m_nFontSize = 10;
    QString m_strFilePath;
    CD2DSolidColorBrush* m_pCellBrushes[25] = {};
    CD2DSolidColorBrush* m_pChartFrameBrush = nullptr;
    CD2DSolidColorBrush* m_pChartBackBrush = nullptr;
    CD2DSolidColorBrush* m_pChartAxisBrush = nullptr;
    CD2DSolidColorBrush* m_pChartCurveBrush = nullptr;
    CD2DSolidColorBrush* m_pChartGridBrush = nullptr;
    CD2DSolidColorBrush* m_pChartTextBrush = nullptr;
    CD2DTextFormat* m_pXLabelFormat = nullptr;
    CD2DTextFormat* m_pYLabelFormat = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Stores the folder of a path chosen in a file dialog as the last one.
    void RememberFolder(const QString& chosenPath);

    // Shows `text` for a few seconds in the message pane of the main window's
    // status bar, when there is one.
    void ShowStatusMessage(const QString& text);
    // Resizes the backing image to `client` (device pixels) when it has
    // another size; a full redraw is then due.
    void FitImageToClient(const CRect& client);
    // Recreates the backing image; throws std::bad_alloc when its pixels
    // cannot be had.
    void ResizeImage(int widthPx, int heightPx);
    // StepAndDraw within its boundary.
    void RunStepCycle();
    // The paint itself: a full redraw when one is due, then the blit of
    // `dirty` (logical pixels).
    void PaintClient(const QRect& dirty);
    // The game stops and, unless it was reported already, the memory report.
    void OnOutOfMemory();
    // After a lost target: re-creates it and asks for a full repaint later.
    void RecreateRenderTarget();

    CServices m_services;
    COptions m_options;
    // The window render target over the backing image.
    std::unique_ptr<CImageRenderTarget> m_pRenderTarget;
    QBasicTimer m_timers[2];
    int m_nTimerPeriod[2] = {};
    std::uint64_t m_nTimerArmedTick[2] = {};
    CRenderTarget* m_pTestRenderTarget = nullptr;
    // A full redraw is due at the next paint (invalidated or resized).
    bool m_bFullRedrawPending = true;

    // The step cycle after the step: status panes, then the stagnation policy.
    void AfterStep(bool fading);
    // The Reset point is taken just before a game's first step.
    void TakeResetPoint();
    // One tick "as fast as possible": generations for about 15 ms of work,
    // then one full redraw.
    void FlatOutTick();
    // Applies a new interval (or kFlatOut) as the options dialog's OK does:
    // stored, and the generation timer re-armed while running.
    void SetSpeed(int interval);
    // Sets a pane of the message bar when there is one and it is shown.
    void WritePane(int pane, const QString& text);
    // Paints the cells an edit touched, the chart over them when shown, and
    // writes the population pane.
    void RedrawCells(const std::vector<CPoint>& cells);
    // The view state kept with a field for Undo.
    [[nodiscard]] CViewFieldState FieldState() const;
    // Undo (or Redo) of one step, its result shown.
    void UndoOrRedo(bool undo);
    // Installs a field brought back by Undo or Redo.
    void InstallField(CUndoOutcome& outcome);
    // The transform brought up to date, to be zoomed or panned.
    CViewTransform& UpToDateTransform();
    // The device pixel under a mouse position.
    [[nodiscard]] CPoint DevicePoint(const QPointF& position) const;

    // The selection's and the paste's part of the mouse, keys and painting.
    bool OnSelectionMouse(QMouseEvent* event, bool press);
    bool OnSelectionKey(QKeyEvent* event);
    void PaintEditOverlay(QPainter& painter);
    // An edit of the selection or a stamp is in place: one undo step, the
    // field changed, its cells drawn again.
    void AfterRegionEdit(CRegionEdit edit);
    // Floats `block` under the mouse (or at the field's centre when the mouse
    // is elsewhere).
    void BeginFloatingPaste(CCellBlock block);
    void ShowSelectionSize();

    CViewTransform m_viewTransform;
    CFieldEditor m_editor;
    CUndoStack m_undo;
    std::shared_ptr<const CFieldSnapshot> m_pResetPoint;
    CStrokeRecorder m_stroke;
    bool m_bStroking = false;
    CellState m_nStrokeState = kCellAlive;
    CPoint m_lastStrokePoint;
    bool m_bPanning = false;
    CPoint m_lastPanPoint;
    int m_nWheelDelta = 0;
    bool m_bFlatOut = false;
    CFlatOutMeter m_flatOutMeter;
    bool m_bRecordFieldChange = false;
    unsigned m_nStepThreads = 0;
    std::unique_ptr<CParallelExecutor> m_pStepPool;
    // Running out of memory was reported and no command came since.
    bool m_bMemoryReported = false;
};
