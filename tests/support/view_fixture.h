// The fixture of the view's tests: a view built as the frame builds it, on
// the fake services.
#pragma once

#include "game/child_view.h"
#include "game/game_model.h"
#include "game/view_canvas.h"
#include "support/test_services.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

class CViewFixture : public ::testing::Test
{
protected:
    void TearDown() override { m_view.reset(); }

    // Constructs m_view, creates it while it is not yet on screen (a random
    // 60 x 40 game, running), resizes it to `width` x `height` and, when
    // `bShown`, shows it and waits until it is exposed.
    CChildView& CreateView(int width = 800, int height = 600, bool bShown = true)
    {
        m_view = std::make_unique<CChildView>(nullptr, m_fakes.Services());
        m_view->resize(width, height);
        EXPECT_EQ(m_view->OnCreate(), 0);
        if (bShown)
        {
            m_view->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        }
        return *m_view;
    }
    // The window position of the centre of cell (x, y).
    [[nodiscard]] QPoint At(int x, int y) const
    {
        const CViewTransform& t = m_view->Canvas().ViewTransform();
        const qreal dpr = m_view->devicePixelRatioF();
        return QPoint(int(t.CentreX(x) / dpr), int(t.CentreY(y) / dpr));
    }
    // The state of cell (x, y) of the current generation.
    [[nodiscard]] CellState Cell(int x, int y) const
    {
        return m_view->Game().Playfield().m_current[std::size_t(y)][x];
    }
    // Stops the game and empties its field, then paints the view whole.
    void StopOnAnEmptyField()
    {
        if (m_view->Game().IsRunning())
            m_view->ToggleRun();
        m_view->Game().Playfield().ClearCells();
        m_view->OnRepaintRequest();
        m_view->repaint();
    }

    CTestServices m_fakes;
    std::unique_ptr<CChildView> m_view;
};
