#include "app/my_status_bar.h"

#include "game/resource.h"

#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

namespace
{
// The text a number pane is sized for: the widest value it shows in practice.
// The population of the largest field the options make, 2500 x 2500, has seven
// digits; so has the generation after a day of 30 ms steps (2 880 000). A
// larger value (a loaded field past that size, a longer run) widens its pane.
QString SizingText(unsigned id)
{
    switch (id)
    {
    case ID_INDICATOR_GENERATION:
    case ID_INDICATOR_POPULATION:
        return QStringLiteral("0000000");
    default:
        return {};
    }
}

// The width a number pane needs around its text: frame, margin and padding.
int PaneMargins(const QLabel& label)
{
    return 2 * (label.frameWidth() + label.margin()) + 8;
}

QString ToolTipOf(unsigned id)
{
    switch (id)
    {
    case ID_INDICATOR_GENERATION:
        return QStringLiteral("generation");
    case ID_INDICATOR_POPULATION:
        return QStringLiteral("population count");
    default:
        return {};
    }
}
} // namespace

CMyStatusBar::CMyStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

CMyStatusBar::~CMyStatusBar() = default;

bool CMyStatusBar::SetIndicators(std::span<const unsigned> ids)
{
    for (const Pane& pane : m_panes)
    {
        removeWidget(pane.pLabel);
        delete pane.pLabel;
    }
    m_panes.clear();

    for (const unsigned id : ids)
    {
        auto* label = new QLabel(this);
        if (id == ID_SEPARATOR)
        {
            label->setText(QStringLiteral("Ready"));
            label->setAccessibleName(QStringLiteral("message"));
            label->setMinimumWidth(0);
            addWidget(label, 1);
        }
        else
        {
            const QString sizing = SizingText(id);
            if (sizing.isEmpty())
            {
                delete label;
                return false;
            }
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            // Screen readers name the pane as the tooltip does.
            label->setAccessibleName(ToolTipOf(id));
            label->setFixedWidth(label->fontMetrics().horizontalAdvance(sizing) +
                                 PaneMargins(*label));
            addPermanentWidget(label);
        }
        m_panes.push_back({id, label});
    }
    return true;
}

unsigned CMyStatusBar::GetItemID(int index) const
{
    if (index < 0 || index >= GetCount())
        return ID_SEPARATOR;
    return m_panes[static_cast<std::size_t>(index)].nID;
}

QRect CMyStatusBar::GetItemRect(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return m_panes[static_cast<std::size_t>(index)].pLabel->geometry();
}

QString CMyStatusBar::GetPaneText(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return m_panes[static_cast<std::size_t>(index)].pLabel->text();
}

int CMyStatusBar::OnToolHitTest(const QPoint& point, QString* pTipText) const
{
    if (pTipText == nullptr)
        return -1;
    for (int i = 0; i < GetCount(); ++i)
    {
        if (!GetItemRect(i).contains(point))
            continue;
        const QString tip = ToolTipOf(GetItemID(i));
        if (tip.isEmpty())
            return -1;
        *pTipText = tip;
        return i;
    }
    return -1;
}

bool CMyStatusBar::IsVisible() const
{
    return !isHidden();
}

void CMyStatusBar::SetPaneText(int pane, const QString& text)
{
    if (pane < 0 || pane >= GetCount())
        return;
    QLabel* label = m_panes[static_cast<std::size_t>(pane)].pLabel;
    if (label->text() == text)
        return;
    label->setText(text);
    // A number wider than the pane was sized for widens it rather than being
    // cut off; the pane never shrinks back, so it does not jitter.
    if (m_panes[static_cast<std::size_t>(pane)].nID != ID_SEPARATOR)
    {
        const int needed = label->fontMetrics().horizontalAdvance(text) + PaneMargins(*label);
        if (needed > label->width())
            label->setFixedWidth(needed);
    }
    // The step cycle writes between generations; show the number now rather
    // than at the next paint of the window.
    if (label->isVisible())
        label->repaint();
}

void CMyStatusBar::ShowMessage(const QString& text, int durationMs)
{
    // QStatusBar's temporary message covers the message pane alone; the
    // number panes are permanent and stay.
    showMessage(text, durationMs);
}

bool CMyStatusBar::event(QEvent* e)
{
    // The number panes have no tooltips of their own, so their tooltip
    // requests come up here and are answered by the hit test.
    if (e->type() == QEvent::ToolTip)
    {
        auto* help = static_cast<QHelpEvent*>(e);
        QString tip;
        const int index = OnToolHitTest(help->pos(), &tip);
        if (index < 0)
        {
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        QToolTip::showText(help->globalPos(), tip, this, GetItemRect(index));
        return true;
    }
    return QStatusBar::event(e);
}
