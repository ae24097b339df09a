// The window in which the game runs. The game itself is its model
// (game/game_model.h: the options, the playfield, the run states, the step
// cycle and the stagnation policy, the restart, Reset and Undo), which the
// view drives with its two timers (game/view_timers.h) and serves as host
// (game/view_host.h); the view draws on its canvas (game/view_canvas.h: the
// backing image, the frames, zoom and pan), and the field commands
// (game/field_commands.h) open, save, paste and clear; the selection and the
// floating paste answer their commands, mouse and keys (game/view_selection.h).
// The view hands Qt's events and the commands to them.
//
// The view finds the clock, the prompts, the profile, the message bar and the
// idle update in the services it is given at construction (game/services.h).
#pragma once

#include "game/field_commands.h"
#include "game/game_model.h"
#include "game/options.h"
#include "game/services.h"
#include "game/view_canvas.h"
#include "game/view_timers.h"
#include "platform/base/archive.h"
#include "platform/base/geometry.h"
#include "platform/qt/cmd_ui.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class CArchive;
class CD2DSolidColorBrush;
class CD2DTextFormat;
class CRenderTarget;
class CViewHost;
class CViewSelection;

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

    // User options record and its stored form.
    void SerializeOptions(CArchive& ar);
    void LoadOptions();
    void SaveOptions();
    // Options dialog command.
    void OnOptions();

    // Pattern files (CFieldCommands).
    void OnFileOpen();
    void OnFileSaveAs();
    void LoadPattern(const QString& path);

    // Drawing (game/view_drawing.cpp): the resources on the render target, the
    // chart with the view's options and the full redraw.
    void CreateDrawingResources();
    void CreateTextFormats(CRenderTarget& target);
    void DrawChart(CRenderTarget& target, CRect chart);
    // The full redraw into the render target: clears and draws the whole game.
    void OnDraw2D();
    // Invalidates the whole client area (the next paint is a full redraw).
    void OnRepaintRequest();

    // The client rectangle in device pixels; empty while the view is hidden,
    // minimised or has no area.
    [[nodiscard]] CRect GetClientRect() const;

    // The game, its timers, what the view draws on and the field commands.
    [[nodiscard]] CGameModel& Game() { return *m_pGame; }
    [[nodiscard]] CViewTimers& Timers() { return *m_pTimers; }
    [[nodiscard]] CViewCanvas& Canvas() { return *m_pCanvas; }
    [[nodiscard]] CFieldCommands& Fields() { return *m_pFields; }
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

    // View flags; set by the frame before the window is created.
    int m_nViewFlags = 0;
    std::int32_t m_nFontSize = 10;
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
    // Editing, zoom and pan (game/view_editing.cpp): the left button draws
    // cells, the right one (or Shift) erases them, the middle one (or Ctrl)
    // pans, the wheel zooms at the pointer and the arrows look around.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CServices m_services;
    std::unique_ptr<CViewTimers> m_pTimers;
    std::unique_ptr<CViewHost> m_pHost;
    std::unique_ptr<CGameModel> m_pGame;
    std::unique_ptr<CViewCanvas> m_pCanvas;
    std::unique_ptr<CFieldCommands> m_pFields;
    std::unique_ptr<CViewSelection> m_pSelection;
    // Running out of memory was reported and no command came since.
    bool m_bMemoryReported = false;
};
