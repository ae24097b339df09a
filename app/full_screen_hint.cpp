#include "app/full_screen_hint.h"

#include <QEvent>

CFullScreenHint::CFullScreenHint(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("FullScreenHint"));
    setText(QStringLiteral("Press Esc or F11 to leave full screen"));
    setAlignment(Qt::AlignCenter);
    setMargin(12);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Light text on a dark, slightly translucent plate: readable over red
    // cells, grey trails and the white field alike.
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral(
        "QLabel { color: white; background-color: rgba(32, 32, 32, 200); border-radius: 6px; }"));
    hide();

    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultDurationMs);
    connect(&m_timer, &QTimer::timeout, this, &CFullScreenHint::Dismiss);
    // Stay centred when the parent is laid out anew (maximising takes a while
    // with some window managers).
    if (parent != nullptr)
        parent->installEventFilter(this);
}

void CFullScreenHint::Popup()
{
    adjustSize();
    Place();
    show();
    raise();
    m_timer.start();
}

void CFullScreenHint::Dismiss()
{
    m_timer.stop();
    hide();
}

bool CFullScreenHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        Place();
    return QLabel::eventFilter(watched, event);
}

void CFullScreenHint::Place()
{
    const QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    move((parent->width() - width()) / 2, parent->height() / 8);
}
