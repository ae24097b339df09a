// The main frame's status bar: the message pane ("Ready", or a command's prompt
// while a menu item is highlighted or the mouse rests on a toolbar button) and
// the two number panes, generation and population, which show explanatory
// tooltips. It is the message bar through which the view writes the panes.
#pragma once

#include "platform/qt/message_bar.h"

#include <QStatusBar>

#include <span>
#include <vector>

class QLabel;

class CMyStatusBar : public QStatusBar, public CMessageBar
{
    Q_OBJECT

public:
    explicit CMyStatusBar(QWidget* parent = nullptr);
    ~CMyStatusBar() override;
    Q_DISABLE_COPY_MOVE(CMyStatusBar)

    // Builds the panes for `ids` in order: ID_SEPARATOR is the message pane
    // (it takes the remaining width), any other id a pane sized for seven
    // digits and named for screen readers as its tooltip reads. Returns false
    // when an id has no sizing text.
    bool SetIndicators(std::span<const unsigned> ids);

    // Number of panes, and the id of pane `index` (0 for the message pane).
    [[nodiscard]] int GetCount() const { return static_cast<int>(m_panes.size()); }
    [[nodiscard]] unsigned GetItemID(int index) const;
    // The pane's rectangle in the bar's coordinates (empty for a bad index).
    [[nodiscard]] QRect GetItemRect(int index) const;
    [[nodiscard]] QString GetPaneText(int index) const;

    // The index of the pane under `point` when that pane has a tooltip, with
    // its text in *pTipText, else -1 (also for a null pTipText).
    int OnToolHitTest(const QPoint& point, QString* pTipText) const;

    // CMessageBar: whether the bar is shown (not hidden by the View menu or
    // full-screen mode), and the text of pane 1 or 2, repainted at once; a
    // number wider than its pane widens the pane.
    [[nodiscard]] bool IsVisible() const override;
    void SetPaneText(int pane, const QString& text) override;
    void ShowMessage(const QString& text, int durationMs = kMessageMs) override;

protected:
    bool event(QEvent* e) override;

private:
    struct Pane
    {
        unsigned nID;
        QLabel* pLabel;
    };
    std::vector<Pane> m_panes;
};
