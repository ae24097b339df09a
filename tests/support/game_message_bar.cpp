/*
 * Logs each pane write in order and overwrites that pane's latest text.
 */
#include "support/game_message_bar.h"

void CTestMessageBar::SetPaneText(int pane, const QString& text)
{
    m_writes.emplace_back(pane, text);
    m_panes[pane] = text;
}
