#include "support/game_message_bar.h"

CTestMessageBar::CTestMessageBar()
{
    SetMainMessageBar(this);
}

CTestMessageBar::~CTestMessageBar()
{
    if (GetMainMessageBar() == this)
        SetMainMessageBar(nullptr);
}

void CTestMessageBar::SetPaneText(int pane, const QString& text)
{
    m_writes.emplace_back(pane, text);
    m_panes[pane] = text;
}
