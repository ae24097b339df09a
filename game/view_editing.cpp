// The view's mouse and keys: the left button draws cells between generations
// (the right one, or the left with Shift, erases them), the middle button (or
// the left with Ctrl) pans, the wheel zooms at the pointer and the arrow keys
// look around the zoomed picture. Strokes go on the game's undo history.
#include "core/playfield.h"
#include "game/child_view.h"
#include "game/game_model.h"
#include "game/view_canvas.h"
#include "game/view_host.h"
#include "game/view_selection.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

void CChildView::mousePressEvent(QMouseEvent* event)
{
    bool selecting = false;
    RunAtEventBoundary([&] { selecting = m_pSelection->OnSelectionMouse(event, true); });
    if (selecting)
    {
        event->accept();
        return;
    }
    const CPoint at = DevicePoint(*this, event->position());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && (modifiers & Qt::ControlModifier) != 0))
    {
        m_pCanvas->Navigation().BeginPan(at);
    }
    else if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
    {
        const bool erase =
            event->button() == Qt::RightButton || (modifiers & Qt::ShiftModifier) != 0;
        // Strokes allocate (the cells recorded for Undo): an event boundary.
        RunAtEventBoundary(
            [&]
            {
                if (m_pGame->Stroke().IsActive())
                    m_pGame->EndStroke();
                m_pGame->Stroke().Begin(erase ? kCellEmpty : kCellAlive, at);
                m_pHost->RedrawCells(
                    m_pGame->Stroke().To(m_pGame->Playfield(), m_pCanvas->ViewTransform(), at));
            });
    }
    else
    {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void CChildView::mouseMoveEvent(QMouseEvent* event)
{
    bool selecting = false;
    RunAtEventBoundary([&] { selecting = m_pSelection->OnSelectionMouse(event, false); });
    if (selecting)
    {
        event->accept();
        return;
    }
    const CPoint at = DevicePoint(*this, event->position());
    if (m_pCanvas->Navigation().IsPanning())
    {
        if (m_pCanvas->Navigation().PanTo(m_pCanvas->ViewTransform(), at))
            OnRepaintRequest();
    }
    else if (m_pGame->Stroke().IsActive())
    {
        RunAtEventBoundary(
            [&]
            {
                m_pHost->RedrawCells(
                    m_pGame->Stroke().To(m_pGame->Playfield(), m_pCanvas->ViewTransform(), at));
            });
    }
    event->accept();
}

void CChildView::mouseReleaseEvent(QMouseEvent* event)
{
    bool selecting = false;
    RunAtEventBoundary([&] { selecting = m_pSelection->OnSelectionMouse(event, false); });
    if (selecting)
    {
        event->accept();
        return;
    }
    // A stroke or a pan ends when its last button is let go.
    if (event->buttons() == Qt::NoButton)
    {
        if (m_pGame->Stroke().IsActive())
            RunAtEventBoundary([this] { m_pGame->EndStroke(); });
        m_pCanvas->Navigation().EndPan();
    }
    event->accept();
}

void CChildView::wheelEvent(QWheelEvent* event)
{
    const CPoint at = DevicePoint(*this, event->position());
    event->accept();
    if (m_pCanvas->Navigation().Wheel(m_pCanvas->ViewTransform(), event->angleDelta().y(), at))
        m_pCanvas->AfterZoom();
}

void CChildView::keyPressEvent(QKeyEvent* event)
{
    if (m_pSelection->OnSelectionKey(event))
        return;
    int dx = 0;
    int dy = 0;
    switch (event->key())
    {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_pCanvas->Navigation().Look(m_pCanvas->ViewTransform(), dx, dy))
        OnRepaintRequest();
    event->accept();
}
