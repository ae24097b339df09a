// The view's part of the selection and the floating paste: their commands,
// the mouse and keys while selecting or pasting, their overlay over the
// picture, and the question before a changed field is discarded.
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
// Above this many changed cells an edit is drawn by a full redraw: drawing
// the cells one by one would take longer.
constexpr std::size_t kMaxCellsRedrawnOneByOne = 200000;

const QColor kSelectionFill(0, 120, 215, 56);
const QColor kSelectionEdge(0, 90, 180);
const QColor kPasteFill(255, 200, 0, 40);
const QColor kPasteEdge(200, 120, 0);
const QColor kPasteCell(200, 0, 0, 150);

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

QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The floating block's live cells as pixels, one per cell.
QImage PasteImage(const CCellBlock& block)
{
    QImage image(block.Width(), block.Height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRgb alive = kPasteCell.rgba();
    const QRgb premultiplied =
        qRgba(qRed(alive) * qAlpha(alive) / 255, qGreen(alive) * qAlpha(alive) / 255,
              qBlue(alive) * qAlpha(alive) / 255, qAlpha(alive));
    for (int y = 0; y < block.Height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const CellState* cells = block.Row(y);
        for (int x = 0; x < block.Width(); ++x)
            if (cells[x] == kCellAlive)
                line[x] = premultiplied;
    }
    return image;
}

} // namespace

bool CChildView::OnEditCommand(unsigned id)
{
    if (const std::optional<CTurn> turn = TurnOf(id))
    {
        if (m_editor.IsPasting())
        {
            m_editor.TurnPaste(*turn);
            update();
            return true;
        }
        if (m_bStroking)
            EndStroke();
        std::optional<CRegionEdit> edit = m_editor.Turn(*m_pPlayfield, *turn);
        if (!edit)
            m_services.pPrompts->ShowWarning(this, QString::fromLatin1(kTurnDoesNotFitText));
        else
            AfterRegionEdit(std::move(*edit));
        return true;
    }
    if (const std::optional<CStampMode> mode = PasteModeOf(id))
    {
        m_editor.SetPasteMode(*mode);
        return true;
    }
    switch (id)
    {
    case ID_EDIT_SELECT_MODE:
        m_editor.SetMouseMode(m_editor.MouseMode() == CMouseMode::Select ? CMouseMode::Draw
                                                                         : CMouseMode::Select);
        return true;
    case ID_EDIT_SELECT_ALL:
        m_editor.SelectAll(*m_pPlayfield);
        ShowSelectionSize();
        update();
        return true;
    case ID_EDIT_REMOVE_SELECTION:
        m_editor.RemoveSelection();
        m_editor.DropPaste();
        update();
        return true;
    case ID_EDIT_CLEAR_OUTSIDE:
        if (m_bStroking)
            EndStroke();
        AfterRegionEdit(m_editor.ClearOutside(*m_pPlayfield));
        return true;
    case ID_EDIT_FILL_RANDOM:
    {
        if (m_bStroking)
            EndStroke();
        const CRect area = m_editor.EditArea(*m_pPlayfield);
        const std::int32_t draws = m_options.SeedDraws(area.Width() * area.Height());
        AfterRegionEdit(m_editor.FillRandom(*m_pPlayfield, draws, m_services.randomSource));
        return true;
    }
    case ID_EDIT_PASTE_NEW_GAME:
        if (SaveModified())
            RunFieldCommand([this] { OnEditPasteNewGame(); });
        return true;
    default:
        return false;
    }
}

bool CChildView::OnUpdateEditCommand(CCmdUI& ui)
{
    const unsigned id = ui.m_nID;
    if (TurnOf(id) || id == ID_EDIT_CLEAR_OUTSIDE || id == ID_EDIT_FILL_RANDOM)
    {
        // The rotations and flips turn a floating paste as well.
        const bool paste = TurnOf(id) && m_editor.IsPasting();
        ui.Enable(paste || !m_editor.EditArea(*m_pPlayfield).IsRectEmpty());
        return true;
    }
    if (const std::optional<CStampMode> mode = PasteModeOf(id))
    {
        ui.SetCheck(m_editor.PasteMode() == *mode ? 1 : 0);
        return true;
    }
    switch (id)
    {
    case ID_EDIT_SELECT_MODE:
        ui.SetCheck(m_editor.MouseMode() == CMouseMode::Select ? 1 : 0);
        return true;
    case ID_EDIT_SELECT_ALL:
        ui.Enable(m_pPlayfield->m_nCellCount > 0);
        return true;
    case ID_EDIT_REMOVE_SELECTION:
        ui.Enable(m_editor.HasSelection() || m_editor.IsPasting());
        return true;
    case ID_EDIT_PASTE_NEW_GAME:
        OnUpdateEditPaste(&ui);
        return true;
    default:
        return false;
    }
}

void CChildView::AfterRegionEdit(CRegionEdit edit)
{
    if (edit.IsEmpty())
        return;
    std::vector<CPoint> cells = edit.ChangedCells();
    m_undo.PushRegion(std::move(edit));
    m_editor.MarkChanged();
    UpdateWindowTitle();
    if (cells.size() > kMaxCellsRedrawnOneByOne)
    {
        WritePane(2, QString::number(m_pPlayfield->m_nPopulation));
        OnRepaintRequest();
    }
    else
    {
        RedrawCells(cells);
    }
    update();
}

void CChildView::ShowSelectionSize()
{
    if (m_editor.HasSelection())
        ShowStatusMessage(QString::fromStdString(m_editor.SelectionText()));
}

bool CChildView::SaveModified()
{
    if (!m_editor.IsChanged())
        return true;
    const QString name =
        m_strFilePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_strFilePath).fileName();
    switch (m_services.pPrompts->AskSaveChanges(
        this, QStringLiteral("Save the changes to %1?").arg(name)))
    {
    case CSaveChangesAnswer::Save:
        // There is no plain Save: Save As, whose dialog may be cancelled and
        // whose writing may fail; either leaves the field changed.
        OnFileSaveAs();
        return !m_editor.IsChanged();
    case CSaveChangesAnswer::Discard:
        return true;
    case CSaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

// ---- Mouse and keys -------------------------------------------------------------

bool CChildView::OnSelectionMouse(QMouseEvent* event, bool press)
{
    const CPoint at = DevicePoint(event->position());
    const std::optional<CPoint> cell = ViewTransform().CellAt(at);
    if (m_editor.IsPasting())
    {
        if (!press)
        {
            // A pan with the middle button moves the picture, not the paste.
            if (m_bPanning)
                return false;
            if (cell && event->type() == QEvent::MouseMove)
            {
                m_editor.MovePasteTo(*cell);
                update();
            }
            return true;
        }
        if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) == 0)
        {
            if (cell)
                m_editor.MovePasteTo(*cell);
            AfterRegionEdit(m_editor.StampPaste(*m_pPlayfield));
            update();
            return true;
        }
        if (event->button() == Qt::RightButton)
        {
            m_editor.DropPaste();
            update();
            return true;
        }
        return false;
    }
    if (m_editor.MouseMode() != CMouseMode::Select)
        return false;
    if (press)
    {
        if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier) != 0)
            return false;
        if (m_editor.PressAt(*m_pPlayfield, cell))
            update();
        return true;
    }
    if (!m_editor.IsDragging())
        return false;
    if (event->type() == QEvent::MouseMove)
    {
        if (m_editor.DragTo(*m_pPlayfield, cell))
        {
            ShowSelectionSize();
            update();
        }
        return true;
    }
    if (m_editor.Release())
        update();
    return true;
}

bool CChildView::OnSelectionKey(QKeyEvent* event)
{
    if (!m_editor.IsPasting())
        return false;
    switch (event->key())
    {
    case Qt::Key_Left:
        m_editor.MovePasteBy(-1, 0);
        break;
    case Qt::Key_Right:
        m_editor.MovePasteBy(1, 0);
        break;
    case Qt::Key_Up:
        m_editor.MovePasteBy(0, -1);
        break;
    case Qt::Key_Down:
        m_editor.MovePasteBy(0, 1);
        break;
    case Qt::Key_Delete:
        m_editor.DropPaste();
        break;
    default:
        return false;
    }
    update();
    event->accept();
    return true;
}

// ---- The overlay ------------------------------------------------------------------

void CChildView::PaintEditOverlay(QPainter& painter)
{
    if (!m_editor.HasSelection() && !m_editor.IsPasting())
        return;
    const CViewTransform& view = ViewTransform();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_editor.HasSelection())
    {
        const QRect r = ToQRect(CellsToPixels(view, m_editor.Selection()));
        painter.fillRect(r, kSelectionFill);
        painter.setPen(QPen(kSelectionEdge, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (m_editor.IsPasting())
    {
        const QRect r = ToQRect(CellsToPixels(view, m_editor.PasteRect()));
        painter.fillRect(r, kPasteFill);
        painter.drawImage(r, PasteImage(m_editor.PasteBlock()));
        painter.setPen(QPen(kPasteEdge, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

// ---- Paste ------------------------------------------------------------------------

void CChildView::OnEditPaste()
{
    // The clipboard is read as Paste as New Game reads it; the field made
    // floats instead when ReplacePlayfield finds the request.
    m_editor.RequestFloatingPaste(true);
    OnEditPasteNewGame();
    m_editor.RequestFloatingPaste(false);
}

void CChildView::BeginFloatingPaste(CCellBlock block)
{
    const std::optional<CPoint> under =
        ViewTransform().CellAt(DevicePoint(QPointF(mapFromGlobal(QCursor::pos()))));
    const CPoint centre =
        under ? *under : CPoint{m_pPlayfield->m_nWidth / 2, m_pPlayfield->m_nHeight / 2};
    m_editor.BeginPaste(std::move(block), centre);
    // The paste follows the mouse without a button held.
    setMouseTracking(true);
    update();
}
