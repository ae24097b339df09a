// The selection and the floating paste in the view: their commands and the
// mouse and keys while selecting or pasting.
#include "game/view_selection.h"

#include "game/child_view.h"

#include "game/resource.h"
#include "platform/qt/message_bar.h"
#include "platform/qt/user_prompts.h"

#include <QCursor>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <optional>
#include <utility>

namespace
{

// An empty result means the id is no rotation or flip, and the callers go on to the paste modes
// and their own switch.
std::optional<CTurn> TurnOf(unsigned id)
{
    switch (id)
    {
    case ID_EDIT_ROTATE_CLOCKWISE:
        return CTurn::Clockwise;
    case ID_EDIT_ROTATE_ANTICLOCKWISE:
        return CTurn::Anticlockwise;
    case ID_EDIT_FLIP_LEFT_RIGHT:
        return CTurn::FlipLeftRight;
    case ID_EDIT_FLIP_TOP_BOTTOM:
        return CTurn::FlipTopBottom;
    default:
        return std::nullopt;
    }
}

std::optional<CStampMode> PasteModeOf(unsigned id)
{
    switch (id)
    {
    case ID_EDIT_PASTE_MODE_OR:
        return CStampMode::Or;
    case ID_EDIT_PASTE_MODE_COPY:
        return CStampMode::Copy;
    case ID_EDIT_PASTE_MODE_XOR:
        return CStampMode::Xor;
    default:
        return std::nullopt;
    }
}

} // namespace

CViewSelection::CViewSelection(CChildView& view, CGameModel& game, const CServices& services)
    : m_view(view), m_game(game), m_services(services)
{
}

// True means the id was recognised, not that something changed: a turn that doesn't fit, or a new
// game stopped by SaveModified, still counts as handled. Only an id matching no group returns
// false.
bool CViewSelection::OnEditCommand(unsigned id)
{
    if (const std::optional<CTurn> turn = TurnOf(id))
    {
        // A floating paste takes the turn in place of the field. No cell of the field changes, so
        // there is no region edit to hand to AfterRegionEdit, just a repaint.
        if (m_game.Editor().IsPasting())
        {
            m_game.Editor().TurnPaste(*turn);
            m_view.update();
            return true;
        }
        // A stroke still being drawn is ended before the edit is worked out from the field, so the
        // two stay separate steps in the undo history. Clear Outside and Fill Random do the same.
        if (m_game.Stroke().IsActive())
            m_game.EndStroke();
        std::optional<CRegionEdit> edit = m_game.Editor().Turn(m_game.Playfield(), *turn);
        if (!edit)
        {
            m_services.pPrompts->ShowWarning(&m_view, QString::fromLatin1(kTurnDoesNotFitText));
            return true;
        }
        m_game.AfterRegionEdit(std::move(*edit));
        // A turned selection has the turned size.
        if (m_game.Editor().HasSelection())
            ShowSelectionSize();
        return true;
    }
    if (const std::optional<CStampMode> mode = PasteModeOf(id))
    {
        m_game.Editor().SetPasteMode(*mode);
        return true;
    }
    switch (id)
    {
    case ID_EDIT_SELECT_MODE:
        m_game.Editor().SetMouseMode(m_game.Editor().MouseMode() == CMouseMode::Select
                                         ? CMouseMode::Draw
                                         : CMouseMode::Select);
        return true;
    case ID_EDIT_SELECT_ALL:
        m_game.Editor().SelectAll(m_game.Playfield());
        ShowSelectionSize();
        m_view.update();
        return true;
    case ID_EDIT_REMOVE_SELECTION:
        m_game.Editor().RemoveSelection();
        m_game.Editor().DropPaste();
        ShowSelectionSize();
        m_view.update();
        return true;
    case ID_EDIT_CLEAR_OUTSIDE:
        if (m_game.Stroke().IsActive())
            m_game.EndStroke();
        m_game.AfterRegionEdit(m_game.Editor().ClearOutside(m_game.Playfield()));
        return true;
    case ID_EDIT_FILL_RANDOM:
    {
        if (m_game.Stroke().IsActive())
            m_game.EndStroke();
        const CRect area = m_game.Editor().EditArea(m_game.Playfield());
        // The number of draws follows the area to fill, the selection or else the live cells' box:
        // 20 x 10 cells pass 200 to SeedDraws.
        const std::int32_t draws = m_game.Options().SeedDraws(area.Width() * area.Height());
        m_game.AfterRegionEdit(
            m_game.Editor().FillRandom(m_game.Playfield(), draws, m_services.randomSource));
        return true;
    }
    case ID_EDIT_PASTE_NEW_GAME:
        // SaveModified comes first because the new game replaces the field; when it returns false
        // the field command doesn't run.
        if (m_view.Fields().SaveModified())
            m_game.RunFieldCommand([this] { m_view.Fields().OnEditPasteNewGame(); });
        return true;
    default:
        return false;
    }
}

bool CViewSelection::OnUpdateEditCommand(CCmdUI& ui)
{
    const unsigned id = ui.m_nID;
    if (TurnOf(id) || id == ID_EDIT_CLEAR_OUTSIDE || id == ID_EDIT_FILL_RANDOM)
    {
        // The rotations and flips turn a floating paste as well.
        const bool paste = TurnOf(id) && m_game.Editor().IsPasting();
        // A turn needs either a paste or a non-empty area, the other two need the area: with a
        // paste floating over an empty field and no selection, the rotations are enabled and Fill
        // Random is not.
        ui.Enable(paste || !m_game.Editor().EditArea(m_game.Playfield()).IsRectEmpty());
        return true;
    }
    if (const std::optional<CStampMode> mode = PasteModeOf(id))
    {
        ui.SetCheck(m_game.Editor().PasteMode() == *mode ? 1 : 0);
        return true;
    }
    switch (id)
    {
    case ID_EDIT_SELECT_MODE:
        ui.SetCheck(m_game.Editor().MouseMode() == CMouseMode::Select ? 1 : 0);
        return true;
    case ID_EDIT_SELECT_ALL:
        ui.Enable(m_game.Playfield().m_nCellCount > 0);
        return true;
    case ID_EDIT_REMOVE_SELECTION:
        ui.Enable(m_game.Editor().HasSelection() || m_game.Editor().IsPasting());
        return true;
    case ID_EDIT_PASTE_NEW_GAME:
        m_view.Fields().OnUpdateEditPaste(&ui);
        return true;
    default:
        return false;
    }
}

void CViewSelection::ShowSelectionSize()
{
    // Without a selection the message pane's text about one goes.
    CMessageBar* bar = m_services.pMessageBar;
    if (bar != nullptr)
        bar->ShowMessage(QString::fromStdString(m_game.Editor().SelectionText()));
}

// ---- Mouse and keys -------------------------------------------------------------

bool CViewSelection::OnSelectionMouse(QMouseEvent* event, bool press)
{
    const CPoint at = DevicePoint(m_view, event->position());
    // Empty when the pointer is over no cell. A floating paste then stays where it is, while
    // PressAt and DragTo are given the empty value to deal with.
    const std::optional<CPoint> cell = m_view.Canvas().ViewTransform().CellAt(at);
    if (m_game.Editor().IsPasting())
    {
        // While a pan runs, moves and releases go back to the view's handlers, which need them for
        // PanTo and EndPan. Otherwise a paste claims them all, though a release does nothing: the
        // stamp was made on the press.
        if (!press)
        {
            // A pan with the middle button moves the picture, not the paste.
            if (m_view.Canvas().Navigation().IsPanning())
                return false;
            if (cell && event->type() == QEvent::MouseMove)
            {
                m_game.Editor().MovePasteTo(*cell);
                m_view.update();
            }
            return true;
        }
        if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) == 0)
        {
            // The paste is brought under the pointer before it is stamped, since a press may come
            // without a move before it. Off the cells it is stamped where it last was.
            if (cell)
                m_game.Editor().MovePasteTo(*cell);
            m_game.AfterRegionEdit(m_game.Editor().StampPaste(m_game.Playfield()));
            m_view.update();
            return true;
        }
        if (event->button() == Qt::RightButton)
        {
            m_game.Editor().DropPaste();
            m_view.update();
            return true;
        }
        return false;
    }
    if (m_game.Editor().MouseMode() != CMouseMode::Select)
        return false;
    if (press)
    {
        // Only a left press without Ctrl selects. The right button still erases in Select mode,
        // and the middle button or Ctrl with the left one still pans.
        if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier) != 0)
            return false;
        const bool hadSelection = m_game.Editor().HasSelection();
        if (m_game.Editor().PressAt(m_game.Playfield(), cell))
            m_view.update();
        // A click outside removed it: its size goes from the message pane.
        if (hadSelection && !m_game.Editor().HasSelection())
            ShowSelectionSize();
        return true;
    }
    // Without a selection drag the event may belong to a pan or an erasing stroke begun in Select
    // mode, which the view's handlers must carry on and end.
    if (!m_game.Editor().IsDragging())
        return false;
    if (event->type() == QEvent::MouseMove)
    {
        if (m_game.Editor().DragTo(m_game.Playfield(), cell))
        {
            ShowSelectionSize();
            m_view.update();
        }
        return true;
    }
    const bool hadSelection = m_game.Editor().HasSelection();
    if (m_game.Editor().Release())
        m_view.update();
    // A click outside removed it: its size goes from the message pane.
    if (hadSelection && !m_game.Editor().HasSelection())
        ShowSelectionSize();
    return true;
}

// keyPressEvent asks here first, so during a paste the arrows move it by one cell instead of
// looking around the zoomed picture. Any other key but Delete returns false before the repaint and
// the accept, and keeps its usual handling.
bool CViewSelection::OnSelectionKey(QKeyEvent* event)
{
    if (!m_game.Editor().IsPasting())
        return false;
    switch (event->key())
    {
    case Qt::Key_Left:
        m_game.Editor().MovePasteBy(-1, 0);
        break;
    case Qt::Key_Right:
        m_game.Editor().MovePasteBy(1, 0);
        break;
    case Qt::Key_Up:
        m_game.Editor().MovePasteBy(0, -1);
        break;
    case Qt::Key_Down:
        m_game.Editor().MovePasteBy(0, 1);
        break;
    case Qt::Key_Delete:
        m_game.Editor().DropPaste();
        break;
    default:
        return false;
    }
    m_view.update();
    event->accept();
    return true;
}
