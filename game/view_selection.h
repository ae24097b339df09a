// The selection and the floating paste in the view: their commands and update
// handlers, and the mouse and keys while selecting or pasting. What they act
// on is the game's field editor (game/field_editor.h).
#pragma once

class CCmdUI;
class CChildView;
class CGameModel;
class QKeyEvent;
class QMouseEvent;
struct CServices;

class CViewSelection
{
public:
    CViewSelection(CChildView& view, CGameModel& game, const CServices& services);

    // The selection commands (Select mode, Select All, Remove Selection,
    // Clear Outside, Fill Random, the rotations and flips, the paste modes,
    // Paste as New Game): carries out `id` and returns whether it is one.
    // With a selection the commands act on it; without one, on the live
    // cells' box. Each edit is one undo step.
    bool OnEditCommand(unsigned id);
    // Fills `ui` for a selection command and returns whether it is one.
    bool OnUpdateEditCommand(CCmdUI& ui);
    // The mouse (a press when `press`, else a move or a release) and keys
    // while selecting or pasting; false when the event is not theirs.
    bool OnSelectionMouse(QMouseEvent* event, bool press);
    bool OnSelectionKey(QKeyEvent* event);

private:
    // The selection's size in the message pane.
    void ShowSelectionSize();

    CChildView& m_view;
    CGameModel& m_game;
    const CServices& m_services;
};
