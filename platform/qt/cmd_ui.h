// The update request of one command or status pane: update handlers say
// whether it is enabled, checked and what it reads; the caller applies what
// was said to the action or pane.
#pragma once

#include <QString>

class CCmdUI
{
public:
    explicit CCmdUI(unsigned id = 0) : m_nID(id) {}

    void Enable(bool enable = true)
    {
        m_bEnableSet = true;
        m_bEnabled = enable;
    }
    void SetCheck(int check = 1)
    {
        m_bCheckSet = true;
        m_nCheck = check;
    }
    void SetText(const QString& text)
    {
        m_bTextSet = true;
        m_strText = text;
    }

    unsigned m_nID;
    bool m_bEnableSet = false;
    bool m_bEnabled = true;
    bool m_bCheckSet = false;
    int m_nCheck = 0;
    bool m_bTextSet = false;
    QString m_strText;
};
