// A status bar for view tests: remembers every pane text and message it was
// given and can be shown or hidden.
#pragma once

#include "platform/qt/message_bar.h"

#include <QString>

#include <map>
#include <vector>

class CTestMessageBar final : public CMessageBar
{
public:
    CTestMessageBar() = default;
    CTestMessageBar(const CTestMessageBar&) = delete;
    CTestMessageBar& operator=(const CTestMessageBar&) = delete;

    [[nodiscard]] bool IsVisible() const override { return m_bVisible; }
    void SetPaneText(int pane, const QString& text) override;
    void ShowMessage(const QString& text, int durationMs = kMessageMs) override
    {
        m_messages.emplace_back(text, durationMs);
    }

    bool m_bVisible = true;
    // Every write in order: (pane, text).
    std::vector<std::pair<int, QString>> m_writes;
    // The last text of each pane.
    std::map<int, QString> m_panes;
    // Every message in order: (text, duration).
    std::vector<std::pair<QString, int>> m_messages;
};
