// A CClipboard for tests: a string in memory, never the desktop's clipboard.
//
//     CTestServices fakes;               // holds one as m_clipboard
//     fakes.m_clipboard.m_strText = "bo$2bo$3o!";
#pragma once

#include "platform/qt/clipboard.h"

#include <QString>

class CFakeClipboard : public CClipboard
{
public:
    [[nodiscard]] bool HasText() const override { return !m_strText.isEmpty(); }
    [[nodiscard]] QString GetText() const override { return m_strText; }
    void SetText(const QString& text) override
    {
        m_strText = text;
        ++m_nSetCount;
    }

    QString m_strText;
    // How often SetText was called.
    int m_nSetCount = 0;
};
