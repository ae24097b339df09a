// The selection and the floating paste in a real offscreen window: Select
// mode drags, the commands on the selection and on the live box, the overlay
// over the picture, and a paste moved, turned, stamped and dropped, each edit
// one undo step.
#include "game/child_view.h"
#include "game/resource.h"
#include "platform/qt/qt_image_render_target.h"
#include "support/test_services.h"
#include "support/view_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTest>

#include <string>
#include <vector>

namespace
{
using ::testing::IsEmpty;

// Adds text-art helpers, mouse drags and command queries to the view fixture. Drawing goes
// straight to the playfield, while edits under test go through commands and mouse events as a
// user's would.
class ViewSelectionTest : public CViewFixture
{
protected:
    void SetUp() override
    {
        CreateView(800, 600);
        // Stopped, on an empty 60 x 40 field.
        StopOnAnEmptyField();
    }

    // The live cells as rows of art over the rectangle given.
    [[nodiscard]] std::vector<std::string> Art(const CRect& r) const
    {
        // Right and bottom are exclusive, so CRect{10, 10, 14, 12} gives two strings of four
        // characters. States other than kCellAlive read as '.', so a cell that isn't empty can
        // look empty here.
        std::vector<std::string> rows;
        for (int y = r.top; y < r.bottom; ++y)
        {
            std::string row;
            for (int x = r.left; x < r.right; ++x)
                row += Cell(x, y) == kCellAlive ? 'x' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    // Sets the 'x' cells and leaves those under other characters as they were, so it can't erase.
    // It adds no undo step: the rotate and flip test draws between taking its count and two flips,
    // and expects exactly two more.
    void Draw(const std::vector<std::string>& rows, int left, int top)
    {
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[y].size()); ++x)
                if (rows[y][x] == 'x')
                    m_view->Game().Playfield().SetCell(left + x, top + y, kCellAlive);
    }
    // Sends a single move straight to the end point, so the view has to work out the cells in
    // between by itself.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to)
    {
        QTest::mousePress(m_view.get(), button, {}, from);
        QTest::mouseMove(m_view.get(), to);
        QTest::mouseRelease(m_view.get(), button, {}, to);
    }
    bool Command(unsigned id) { return m_view->OnCmdMsg(id); }
    // Asks the view for the command's state as a menu would. The EXPECT also fails the test when
    // the view doesn't handle the command, so a false result isn't mistaken for a disabled one.
    bool Enabled(unsigned id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(m_view->OnUpdateCmdUI(ui)) << id;
        return ui.m_bEnabled;
    }
    bool Checked(unsigned id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(m_view->OnUpdateCmdUI(ui)) << id;
        return ui.m_nCheck == 1;
    }
    [[nodiscard]] const CFieldEditor& Editor() const { return m_view->Game().Editor(); }
    [[nodiscard]] std::size_t UndoSteps() const { return m_view->Game().UndoStack().UndoCount(); }
};

TEST_F(ViewSelectionTest, SelectMode_DragSelects_DrawModeDrawsAsBefore)
{
    EXPECT_FALSE(Checked(ID_EDIT_SELECT_MODE)) << "Draw is the default";
    Drag(Qt::LeftButton, At(2, 2), At(4, 2));
    // Cells 2, 3 and 4 of the row are alive although the mouse reported just the two ends.
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 3U);
    EXPECT_FALSE(Editor().HasSelection());

    ASSERT_TRUE(Command(ID_EDIT_SELECT_MODE));
    EXPECT_TRUE(Checked(ID_EDIT_SELECT_MODE));
    Drag(Qt::LeftButton, At(13, 8), At(2, 2));
    // The drag ran from bottom right to top left, and the corners come out ordered. Both end cells
    // belong to the selection, so the exclusive edges are 13 + 1 and 8 + 1, which makes it 12 x 7.
    EXPECT_EQ(Editor().Selection(), (CRect{2, 2, 14, 9}));
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 3U) << "selecting draws nothing";
    ASSERT_FALSE(m_fakes.m_bar.m_messages.empty());
    EXPECT_EQ(m_fakes.m_bar.m_messages.back().first, QStringLiteral("Selection 12 \u00d7 7"));

    // A click outside removes it, a click inside keeps it.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, At(5, 5));
    EXPECT_TRUE(Editor().HasSelection());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, At(30, 30));
    EXPECT_FALSE(Editor().HasSelection());
    EXPECT_EQ(m_fakes.m_bar.m_messages.back().first, QString()) << "its size goes with it";
    // The same command switches back: sent a second time, it returns to Draw mode.
    Command(ID_EDIT_SELECT_MODE);
    EXPECT_EQ(Editor().MouseMode(), CMouseMode::Draw);
}

TEST_F(ViewSelectionTest, SelectAll_AndRemoveSelection)
{
    EXPECT_FALSE(Enabled(ID_EDIT_REMOVE_SELECTION));
    Command(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(Editor().Selection(), (CRect{0, 0, 60, 40}));
    EXPECT_TRUE(Enabled(ID_EDIT_REMOVE_SELECTION));
    Command(ID_EDIT_REMOVE_SELECTION);
    EXPECT_FALSE(Editor().HasSelection());
    ASSERT_FALSE(m_fakes.m_bar.m_messages.empty());
    EXPECT_EQ(m_fakes.m_bar.m_messages.back().first, QString()) << "the size no longer shows";
}

TEST_F(ViewSelectionTest, SelectionSurvivesZoomPanAndRunning)
{
    Command(ID_EDIT_SELECT_ALL);
    Command(ID_EDIT_SELECT_MODE);
    // Replaces the whole-field selection with a smaller one, so a command that reset it to the
    // full field would be noticed.
    Drag(Qt::LeftButton, At(10, 10), At(20, 15));
    const CRect selected = Editor().Selection();
    Command(ID_VIEW_ZOOMIN);
    Command(ID_VIEW_FIT);
    Command(ID_GAME_SINGLESTEP);
    m_view->ToggleRun();
    // The timer handler is called directly while the game runs, so a running frame happens without
    // waiting for real time.
    m_view->OnTimer(0);
    m_view->ToggleRun();
    EXPECT_EQ(Editor().Selection(), selected);
}

TEST_F(ViewSelectionTest, Overlay_TintsTheSelectedCellsOnTheScreenOnly)
{
    Command(ID_EDIT_SELECT_MODE);
    Drag(Qt::LeftButton, At(10, 10), At(20, 15));
    // Mouse positions are in logical pixels, but both images are in device pixels, so the lookups
    // scale by this ratio.
    const qreal dpr = m_view->devicePixelRatioF();
    const QImage shown = m_view->grab().toImage();
    const auto shownAt = [&](QPoint p) { return shown.pixel(int(p.x() * dpr), int(p.y() * dpr)); };
    const QImage& picture = m_view->Canvas().GetImageRenderTarget().Image();
    const auto pictureAt = [&](QPoint p)
    { return picture.pixel(int(p.x() * dpr), int(p.y() * dpr)); };
    // Inside, the white of an empty cell is tinted; outside it is not; the
    // picture itself (what the frames draw into) holds no tint.
    EXPECT_NE(shownAt(At(15, 12)), pictureAt(At(15, 12)));
    // The control for the check above: away from the selection, screen and picture agree, so the
    // difference inside it comes from the overlay.
    EXPECT_EQ(shownAt(At(30, 30)), pictureAt(At(30, 30)));
    EXPECT_EQ(pictureAt(At(15, 12)), qRgb(255, 255, 255));
}

TEST_F(ViewSelectionTest, CopyCutAndClear_ActOnTheSelection_EachOneUndoStep)
{
    Draw({"xxxx", "xxxx"}, 10, 10);
    m_view->OnRepaintRequest();
    Command(ID_EDIT_SELECT_MODE);
    Drag(Qt::LeftButton, At(11, 10), At(12, 11));
    // The selection is the middle 2 x 2 of the 4 x 2 block, leaving one live column on either
    // side. Clearing inside and clearing outside therefore both leave 4 of the 8 cells.
    ASSERT_EQ(Editor().Selection(), (CRect{11, 10, 13, 12}));

    Command(ID_EDIT_COPY);
    EXPECT_EQ(m_fakes.m_clipboard.m_strText,
              QStringLiteral("x = 2, y = 2, rule = B3/S23\n2o$2o!\n"));
    // Counted after the copy, so the difference below belongs to the cut alone.
    const std::size_t steps = UndoSteps();
    Command(ID_EDIT_CUT);
    EXPECT_EQ(Art(CRect{10, 10, 14, 12}), (std::vector<std::string>{"x..x", "x..x"}));
    EXPECT_EQ(UndoSteps(), steps + 1);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Art(CRect{10, 10, 14, 12}), (std::vector<std::string>{"xxxx", "xxxx"}));
    Command(ID_EDIT_CLEAR_OUTSIDE);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 4U);
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_CLEAR);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 4U);
    EXPECT_EQ(m_fakes.m_bar.m_panes[2], QStringLiteral("4"));
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_REDO);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 4U);
}

TEST_F(ViewSelectionTest, FillRandom_FillsOnlyTheSelection)
{
    m_fakes.m_prompts.m_warnings.clear();
    Command(ID_EDIT_SELECT_MODE);
    // Selects columns 5 to 24 and rows 5 to 14, 200 cells. The fill is random, so the test asks
    // for some live cells rather than a fixed number.
    Drag(Qt::LeftButton, At(5, 5), At(24, 14));
    Command(ID_EDIT_FILL_RANDOM);
    const std::uint32_t population = m_view->Game().Playfield().m_nPopulation;
    EXPECT_GT(population, 0U);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (!Editor().Selection().PtInRect(CPoint{x, y}))
            {
                ASSERT_EQ(Cell(x, y), kCellEmpty) << x << "," << y;
            }
    // One undo empties the field again, so the whole fill is a single step and not one per cell.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 0U);
}

TEST_F(ViewSelectionTest, RotateAndFlip_TurnTheSelectionOrTheLiveBox_OrSayWhyNot)
{
    // Without a selection: the live box of the whole population.
    Draw({"xxx"}, 20, 20);
    Command(ID_EDIT_ROTATE_CLOCKWISE);
    // The row turns about its middle cell (21, 20), so it now stands in column 21 from row 19 to
    // 21. The art covers the 3 x 3 square that holds both positions.
    EXPECT_EQ(Art(CRect{20, 19, 23, 22}), (std::vector<std::string>{".x.", ".x.", ".x."}));
    Command(ID_EDIT_ROTATE_ANTICLOCKWISE);
    EXPECT_EQ(Art(CRect{20, 19, 23, 22}), (std::vector<std::string>{"...", "xxx", "..."}));
    // Two turns were made, so two undos lead back to the drawn row, and the redo then repeats the
    // first turn.
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Art(CRect{20, 19, 23, 22}), (std::vector<std::string>{"...", "xxx", "..."}));
    Command(ID_EDIT_REDO);
    EXPECT_EQ(Art(CRect{20, 19, 23, 22}), (std::vector<std::string>{".x.", ".x.", ".x."}));

    // A selection along the top edge has no room to stand up.
    Command(ID_EDIT_SELECT_MODE);
    // Ten cells wide and one high in row 0: turned about its centre it would need rows above the
    // field. The command must warn and leave the undo stack as it was.
    Drag(Qt::LeftButton, At(0, 0), At(9, 0));
    const std::size_t steps = UndoSteps();
    Command(ID_EDIT_ROTATE_CLOCKWISE);
    ASSERT_EQ(m_fakes.m_prompts.m_warnings.size(), 1U);
    EXPECT_EQ(m_fakes.m_prompts.m_warnings[0], QString::fromLatin1(kTurnDoesNotFitText));
    EXPECT_EQ(UndoSteps(), steps);
    // Flips fit wherever the selection is.
    Draw({"xx"}, 0, 0);
    Command(ID_EDIT_FLIP_LEFT_RIGHT);
    // The mirror is the ten-cell selection, not the live cells, so cells 0 and 1 move to 9 and 8.
    EXPECT_EQ(Art(CRect{0, 0, 10, 1}), (std::vector<std::string>{"........xx"}));
    Command(ID_EDIT_FLIP_TOP_BOTTOM);
    // Upside down, a single row looks the same, yet the count below shows that this flip is still
    // recorded as an undo step.
    EXPECT_EQ(Art(CRect{0, 0, 10, 1}), (std::vector<std::string>{"........xx"}));
    EXPECT_EQ(UndoSteps(), steps + 2);
    // A turned selection shows its turned size.
    Drag(Qt::LeftButton, At(30, 20), At(32, 21));
    Command(ID_EDIT_ROTATE_CLOCKWISE);
    EXPECT_EQ(m_fakes.m_bar.m_messages.back().first, QStringLiteral("Selection 2 \u00d7 3"));
}

TEST_F(ViewSelectionTest, Paste_FloatsUnderTheMouse_MovesTurnsAndStampsAsOneStep)
{
    // One live cell keeps the field from being empty; a paste on an empty field would start a new
    // game instead of floating.
    Draw({"x"}, 0, 0);
    m_fakes.m_clipboard.m_strText = QStringLiteral("x = 3, y = 1\n3o!\n");
    QTest::mouseMove(m_view.get(), At(30, 20));
    Command(ID_EDIT_PASTE);
    ASSERT_TRUE(Editor().IsPasting());
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 1U) << "nothing stamped yet";
    // The pattern is centred on the mouse cell: three wide, its left edge is 30 - 3 / 2 = 29.
    EXPECT_EQ(Editor().PasteRect(), (CRect{29, 20, 32, 21}));
    QTest::mouseMove(m_view.get(), At(10, 10));
    EXPECT_EQ(Editor().PasteRect(), (CRect{9, 10, 12, 11}));
    QTest::keyClick(m_view.get(), Qt::Key_Right);
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    // Each arrow key moves the paste by one cell without the mouse, here from (9, 10) to (10, 11).
    EXPECT_EQ(Editor().PasteRect(), (CRect{10, 11, 13, 12}));
    Command(ID_EDIT_ROTATE_CLOCKWISE);
    // The turn keeps the middle cell (11, 11), so the 3 x 1 box becomes a 1 x 3 one in column 11,
    // rows 10 to 12. The later click on that same cell doesn't shift it.
    EXPECT_EQ(Editor().PasteRect(), (CRect{11, 10, 12, 13}));
    const std::size_t steps = UndoSteps();
    // The click stamps where the mouse is.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, At(11, 11));
    EXPECT_FALSE(Editor().IsPasting());
    EXPECT_EQ(Art(CRect{10, 10, 13, 13}), (std::vector<std::string>{".x.", ".x.", ".x."}));
    // Three stamped cells and the one drawn at the start. The single undo below takes away all
    // three together.
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 4U);
    EXPECT_EQ(UndoSteps(), steps + 1);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 1U);
}

TEST_F(ViewSelectionTest, Paste_RightClickOrDeleteDrops_AndTheModesStamp)
{
    Draw({"xx"}, 10, 10);
    m_fakes.m_clipboard.m_strText = QStringLiteral("x = 2, y = 1\nbo!\n");
    Command(ID_EDIT_PASTE);
    ASSERT_TRUE(Editor().IsPasting());
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, At(10, 10));
    EXPECT_FALSE(Editor().IsPasting());
    Command(ID_EDIT_PASTE);
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    EXPECT_FALSE(Editor().IsPasting());
    // Both dropped pastes left just the two drawn cells.
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 2U);

    // "xo" over "ox" (a 2 x 2 box), its top row stamped over "xx".
    struct Case
    {
        unsigned mode;
        std::string expected;
    };
    // The top row is alive then empty, and lands on two live cells. Or keeps both, copy lets the
    // empty cell erase the second, and xor turns off the first, where live meets live, and leaves
    // the second.
    m_fakes.m_clipboard.m_strText = QStringLiteral("x = 2, y = 2\nob$bo!\n");
    for (const Case& c : {Case{ID_EDIT_PASTE_MODE_OR, "xx"}, Case{ID_EDIT_PASTE_MODE_COPY, "x."},
                          Case{ID_EDIT_PASTE_MODE_XOR, ".x"}})
    {
        Command(c.mode);
        EXPECT_TRUE(Checked(c.mode));
        Command(ID_EDIT_PASTE);
        // A 2 x 2 box centred on (11, 11) starts at 11 - 2 / 2 = 10 both ways, so its top row
        // covers the drawn pair.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, At(11, 11));
        EXPECT_EQ(Art(CRect{10, 10, 12, 11})[0], c.expected) << c.mode;
        // Restores the pair, so that the next mode starts from the same cells.
        Command(ID_EDIT_UNDO);
    }
}

TEST_F(ViewSelectionTest, Paste_OnAnEmptyFieldOrLargerThanIt_StartsANewGame)
{
    m_fakes.m_clipboard.m_strText = QStringLiteral("x = 3, y = 1\n3o!\n");
    Command(ID_EDIT_PASTE);
    EXPECT_FALSE(Editor().IsPasting());
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 3U) << "a new game from it";

    // A row wider than the 60 x 40 field.
    m_fakes.m_clipboard.m_strText = QStringLiteral("x = 70, y = 1\n70o!\n");
    Command(ID_EDIT_PASTE);
    EXPECT_FALSE(Editor().IsPasting());
    // All 70 cells are alive, so the new game's field was made wide enough and the row wasn't
    // clipped to 60.
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 70U);

    // Paste as New Game always starts one.
    m_fakes.m_clipboard.m_strText = QStringLiteral("x = 2, y = 1\n2o!\n");
    // The field is not empty and the pattern is small, so the population of 2 rather than 72 shows
    // that the old cells are gone.
    Command(ID_EDIT_PASTE_NEW_GAME);
    EXPECT_FALSE(Editor().IsPasting());
    EXPECT_EQ(m_view->Game().Playfield().m_nPopulation, 2U);
}

} // namespace
