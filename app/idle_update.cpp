#include "app/idle_update.h"

#include <QEvent>

CIdleUpdate::CIdleUpdate(std::function<void()> pass, QObject* parent)
    : QObject(parent), m_pass(std::move(pass))
{
    // A zero timer fires once the event queue has been worked through: the
    // moment the framework's idle processing would start.
    m_queued.setSingleShot(true);
    m_queued.setInterval(0);
    connect(&m_queued, &QTimer::timeout, this, &CIdleUpdate::RunPass);
}

bool CIdleUpdate::IsIdleMessage(const QEvent& event)
{
    switch (event.type())
    {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return true;
    default:
        // Timer, MouseMove, HoverMove, paint, layout and the rest.
        return false;
    }
}

void CIdleUpdate::OnIdle(long count)
{
    if (count < 0)
    {
        RunPass();
        return;
    }
    if (!m_queued.isActive())
        m_queued.start();
}

bool CIdleUpdate::eventFilter(QObject* watched, QEvent* event)
{
    // A key is about to be matched against the commands' keys: bring their
    // enabled states up to date first, so a key reaches exactly the commands
    // that are enabled now (as a menu that opens is brought up to date).
    if (event->type() == QEvent::ShortcutOverride)
        RunPass();
    else if (IsIdleMessage(*event))
        OnIdle(0);
    return QObject::eventFilter(watched, event);
}

void CIdleUpdate::RunPass()
{
    if (m_pass)
        m_pass();
}
