// The options dialog and the view's Options command: data exchange with its
// range checks, the radius field's state, and the three groups of
// consequences of OK. The dialog never runs modally here: the modal runner of
// the view's services fills and accepts it.
#include "game/child_view.h"
#include "game/options_dlg.h"
#include "game/stored_options.h"
#include "platform/base/render_target.h"
#include "support/app_fixture.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>

#include <functional>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace
{
class OptionsCommandTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_view.resize(400, 300);
        m_view.show();
        ASSERT_EQ(m_view.OnCreate(), 0);
    }

    // Runs the Options command with `fill` acting on the open dialog, then OK
    // (or Cancel when `ok` is false). Returns whether the dialog accepted.
    bool RunOptions(const std::function<void(COptionsDlg&)>& fill, bool ok = true)
    {
        bool accepted = false;
        m_fakes.m_runModal = [&](QDialog& dialog)
        {
            auto* options = qobject_cast<COptionsDlg*>(&dialog);
            EXPECT_NE(options, nullptr);
            if (options == nullptr)
                return IDCANCEL;
            COptionsDlg& dlg = *options;
            fill(dlg);
            if (!ok)
                return IDCANCEL;
            dlg.OnOK();
            accepted = dlg.result() == QDialog::Accepted;
            return accepted ? IDOK : IDCANCEL;
        };
        m_view.OnOptions();
        return accepted;
    }

    const CPlayfield* Playfield() { return &m_view.Game().Playfield(); }

    // The number of repaints of the whole view that are due now.
    int PendingFullRepaints()
    {
        struct PaintSpy : QObject
        {
            QRect whole;
            int full = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint &&
                    static_cast<QPaintEvent*>(e)->region().contains(whole))
                    ++full;
                return false;
            }
        } spy;
        spy.whole = m_view.rect();
        m_view.installEventFilter(&spy);
        QApplication::processEvents();
        m_view.removeEventFilter(&spy);
        return spy.full;
    }

    CChildView m_view{nullptr, m_fakes.Services()};
};

TEST_F(OptionsCommandTest, OkWithoutChange_NoNewGame_TimerReArmed_OptionsSaved)
{
    ASSERT_TRUE(m_view.Game().IsRunning());
    const CPlayfield* before = Playfield();
    AdvanceClock(123);
    PendingFullRepaints();
    EXPECT_TRUE(RunOptions([](COptionsDlg&) {}));
    EXPECT_EQ(Playfield(), before);
    EXPECT_EQ(PendingFullRepaints(), 0) << "nothing to redraw";
    EXPECT_EQ(m_view.Timers().GetTimerArmedTick(0), m_now) << "a running game's timer starts anew";
    EXPECT_TRUE(HasStoredOptions());
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());
}

TEST_F(OptionsCommandTest, OkWhileStopped_LeavesTheTimerOff)
{
    m_view.ToggleRun();
    EXPECT_TRUE(RunOptions([](COptionsDlg&) {}));
    EXPECT_FALSE(m_view.Timers().IsTimerActive(0));
    EXPECT_TRUE(HasStoredOptions());
}

TEST_F(OptionsCommandTest, IntervalOnly_SamePlayfieldAtTheNewSpeed)
{
    const CPlayfield* before = Playfield();
    EXPECT_TRUE(RunOptions([](COptionsDlg& d) { d.SetDlgItemText(IDC_INTERVAL, "90"); }));
    EXPECT_EQ(Playfield(), before);
    EXPECT_EQ(m_view.Game().Options().m_nInterval, 90);
    EXPECT_TRUE(m_view.Timers().IsTimerActive(0));
    EXPECT_EQ(m_view.Timers().GetTimerPeriod(0), 90);
}

TEST_F(OptionsCommandTest, DensityOnly_NewGameOfTheSameSize)
{
    const CPlayfield* before = Playfield();
    EXPECT_TRUE(RunOptions([](COptionsDlg& d) { d.CheckDlgButton(IDC_OVERCROWDED, true); }));
    EXPECT_NE(Playfield(), before);
    EXPECT_EQ(m_view.Game().Options().m_nDensity, 2);
    EXPECT_EQ(Playfield()->m_nWidth, 60);
    EXPECT_EQ(Playfield()->m_nHeight, 40);
    EXPECT_TRUE(m_view.Game().IsRunning()) << "the run state is not touched";
}

TEST_F(OptionsCommandTest, BitmapOnly_NewGame_RadiusDisabledWhileChecked)
{
    const CPlayfield* before = Playfield();
    bool radiusEnabledAfterCheck = true;
    bool radiusEnabledAfterUncheck = false;
    EXPECT_TRUE(RunOptions(
        [&](COptionsDlg& d)
        {
            auto* box = static_cast<QCheckBox*>(d.GetDlgItem(IDC_DRAW_AS_BITMAP));
            box->click();
            radiusEnabledAfterCheck = d.GetDlgItem(IDC_CELL_RADIUS)->isEnabled();
            box->click();
            radiusEnabledAfterUncheck = d.GetDlgItem(IDC_CELL_RADIUS)->isEnabled();
            box->click();
        }));
    EXPECT_FALSE(radiusEnabledAfterCheck);
    EXPECT_TRUE(radiusEnabledAfterUncheck);
    EXPECT_NE(Playfield(), before);
    EXPECT_TRUE(m_view.Game().Options().m_bDrawAsBitmap);
    EXPECT_EQ(m_view.Game().Options().m_nCellRadius, 6);
}

TEST_F(OptionsCommandTest, StoredBitmapMode_OpensWithTheRadiusDisabled)
{
    m_view.Game().Options().m_bDrawAsBitmap = true;
    bool radiusEnabled = true;
    RunOptions([&](COptionsDlg& d) { radiusEnabled = d.GetDlgItem(IDC_CELL_RADIUS)->isEnabled(); },
               false);
    EXPECT_FALSE(radiusEnabled);
}

TEST_F(OptionsCommandTest, Width2000_RejectedWithoutBitmap_AcceptedWithIt)
{
    bool firstAccepted = true;
    QWidget* focusAfterReject = nullptr;
    QWidget* width = nullptr;
    const bool accepted = RunOptions(
        [&](COptionsDlg& d)
        {
            width = d.GetDlgItem(IDC_WIDTH);
            d.SetDlgItemText(IDC_WIDTH, "2000");
            d.OnOK();
            firstAccepted = d.result() == QDialog::Accepted;
            focusAfterReject = d.focusWidget();
            d.CheckDlgButton(IDC_DRAW_AS_BITMAP, true);
        });
    EXPECT_FALSE(firstAccepted);
    EXPECT_EQ(focusAfterReject, width);
    ASSERT_EQ(m_prompts.m_warnings.size(), 1U);
    EXPECT_THAT(m_prompts.m_warnings[0].toStdString(), HasSubstr("between 10 and 500"));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(m_view.Game().Options().m_nWidth, 2000);
    EXPECT_TRUE(m_view.Game().Options().m_bDrawAsBitmap);
    EXPECT_EQ(Playfield()->m_nWidth, 2000);
}

TEST_F(OptionsCommandTest, DrawingOnlyChanges_RedrawWithoutANewGame_AntialiasReApplied)
{
    struct Case
    {
        const char* name;
        std::function<void(COptionsDlg&)> change;
        std::function<bool(CChildView&)> applied;
    };
    const Case cases[] = {
        {"grid", [](COptionsDlg& d) { d.CheckDlgButton(IDC_DRAW_GRID, false); },
         [](CChildView& v) { return !v.Game().Options().m_bDrawGrid; }},
        {"axis values", [](COptionsDlg& d) { d.CheckDlgButton(IDC_DRAW_AXIS_VALUES, false); },
         [](CChildView& v) { return !v.Game().Options().m_bDrawAxisValues; }},
        {"x zoom", [](COptionsDlg& d) { d.SetDlgItemText(IDC_XZOOM, "4"); },
         [](CChildView& v) { return v.Game().Options().m_nXZoom == 4; }},
        {"radius", [](COptionsDlg& d) { d.SetDlgItemText(IDC_CELL_RADIUS, "3"); },
         [](CChildView& v) { return v.Game().Options().m_nCellRadius == 3; }},
        {"antialias", [](COptionsDlg& d) { d.CheckDlgButton(IDC_ANTIALIAS, false); },
         [](CChildView& v) { return !v.Game().Options().m_bAntialias; }},
    };
    for (const Case& c : cases)
    {
        const CPlayfield* before = Playfield();
        PendingFullRepaints();
        EXPECT_TRUE(RunOptions(c.change)) << c.name;
        EXPECT_EQ(PendingFullRepaints(), 1) << c.name;
        EXPECT_TRUE(c.applied(m_view)) << c.name;
        EXPECT_EQ(Playfield(), before) << c.name;
        EXPECT_EQ(m_view.Canvas().GetRenderTarget().GetAntialiasMode(),
                  m_view.Game().Options().m_bAntialias ? D2DAntialiasMode::PerPrimitive
                                                       : D2DAntialiasMode::Aliased)
            << c.name;
    }
}

TEST_F(OptionsCommandTest, StagnationModeOrDelayOnly_ChangeNeitherPlayfieldNorDrawing)
{
    const CPlayfield* before = Playfield();
    EXPECT_TRUE(RunOptions(
        [](COptionsDlg& d)
        {
            d.CheckDlgButton(IDC_RESTART, true);
            d.SetDlgItemText(IDC_RESTART_DELAY, "2500");
        }));
    EXPECT_EQ(Playfield(), before);
    EXPECT_EQ(m_view.Game().Options().m_nStagnationMode, 2);
    EXPECT_EQ(m_view.Game().Options().m_nRestartDelay, 2500);
    EXPECT_EQ(m_view.Game().Options().m_nCellRadius, 6);
}

TEST_F(OptionsCommandTest, Cancel_LeavesEveryOptionAndWritesNothing)
{
    const CPlayfield* before = Playfield();
    RunOptions(
        [](COptionsDlg& d)
        {
            d.SetDlgItemText(IDC_WIDTH, "100");
            d.SetDlgItemText(IDC_INTERVAL, "1000");
            d.CheckDlgButton(IDC_DRAW_GRID, false);
        },
        false);
    EXPECT_EQ(Playfield(), before);
    EXPECT_EQ(m_view.Game().Options().m_nWidth, 60);
    EXPECT_EQ(m_view.Game().Options().m_nInterval, 400);
    EXPECT_TRUE(m_view.Game().Options().m_bDrawGrid);
    EXPECT_FALSE(HasStoredOptions());
}

TEST_F(OptionsCommandTest, BadFields_StopTheOkWithAMessageNamingTheBounds_FocusOnTheField)
{
    struct Case
    {
        int nID;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {IDC_WIDTH, "9", "between 10 and 500"},
        {IDC_HEIGHT, "501", "between 10 and 500"},
        {IDC_WIDTH, "abc", "integer"},
        {IDC_INTERVAL, "29", "between 30 and 5000"},
        {IDC_INTERVAL, "5001", "between 30 and 5000"},
        {IDC_CELL_RADIUS, "0", "between 1 and 16"},
        {IDC_CELL_RADIUS, "17", "between 1 and 16"},
        {IDC_XZOOM, "5", "between 1 and 4"},
        {IDC_XZOOM, "256", "between 0 and 255"},
        {IDC_RESTART_DELAY, "99", "between 100 and 10000"},
        {IDC_RESTART_DELAY, "10001", "between 100 and 10000"},
        {IDC_HEIGHT, "99999999999", "integer"},
    };
    for (const Case& c : cases)
    {
        m_prompts.m_warnings.clear();
        bool accepted = true;
        QWidget* focus = nullptr;
        RunOptions(
            [&](COptionsDlg& d)
            {
                d.SetDlgItemText(c.nID, QString::fromLatin1(c.text));
                d.OnOK();
                accepted = d.result() == QDialog::Accepted;
                focus = d.focusWidget();
                EXPECT_EQ(focus, d.GetDlgItem(c.nID)) << c.nID << " = " << c.text;
            },
            false);
        EXPECT_FALSE(accepted) << c.nID << " = " << c.text;
        ASSERT_EQ(m_prompts.m_warnings.size(), 1U) << c.nID << " = " << c.text;
        EXPECT_THAT(m_prompts.m_warnings[0].toStdString(), HasSubstr(c.message))
            << c.nID << " = " << c.text;
    }
    EXPECT_FALSE(HasStoredOptions());
}

TEST_F(OptionsCommandTest, Validation_StopsAtTheFirstBadFieldInExchangeOrder)
{
    RunOptions(
        [](COptionsDlg& d)
        {
            d.SetDlgItemText(IDC_RESTART_DELAY, "1");
            d.SetDlgItemText(IDC_INTERVAL, "1");
            d.OnOK();
        },
        false);
    ASSERT_EQ(m_prompts.m_warnings.size(), 1U);
    EXPECT_THAT(m_prompts.m_warnings[0].toStdString(), HasSubstr("between 30 and 5000"));
}

TEST_F(OptionsCommandTest, OutOfRangeStoredValue_IsShownAsItIs_AndRejectedOnlyAtOk)
{
    m_view.Game().Options().m_nCellRadius = 40;
    QString shown;
    bool accepted = true;
    RunOptions(
        [&](COptionsDlg& d)
        {
            shown = d.GetDlgItemText(IDC_CELL_RADIUS);
            EXPECT_THAT(m_prompts.m_warnings, IsEmpty()) << "no message on filling";
            d.OnOK();
            accepted = d.result() == QDialog::Accepted;
        },
        false);
    EXPECT_EQ(shown, QStringLiteral("40"));
    EXPECT_FALSE(accepted);
    ASSERT_EQ(m_prompts.m_warnings.size(), 1U);
    EXPECT_THAT(m_prompts.m_warnings[0].toStdString(), HasSubstr("between 1 and 16"));
}

TEST_F(OptionsCommandTest, DisabledRadiusField_IsStillValidated)
{
    m_view.Game().Options().m_bDrawAsBitmap = true;
    m_view.Game().Options().m_nCellRadius = 0;
    bool accepted = true;
    RunOptions(
        [&](COptionsDlg& d)
        {
            d.OnOK();
            accepted = d.result() == QDialog::Accepted;
        },
        false);
    EXPECT_FALSE(accepted);
    ASSERT_EQ(m_prompts.m_warnings.size(), 1U);
    EXPECT_THAT(m_prompts.m_warnings[0].toStdString(), HasSubstr("between 1 and 16"));
}

TEST_F(OptionsCommandTest, Dialog_IsFilledWithTheViewsOptions)
{
    std::vector<QString> texts;
    std::vector<bool> checks;
    RunOptions(
        [&](COptionsDlg& d)
        {
            for (const int id : {IDC_WIDTH, IDC_HEIGHT, IDC_INTERVAL, IDC_CELL_RADIUS, IDC_XZOOM,
                                 IDC_RESTART_DELAY})
                texts.push_back(d.GetDlgItemText(id));
            for (const int id :
                 {IDC_SPARSE, IDC_NORMAL, IDC_OVERCROWDED, IDC_CONTINUE, IDC_STOP, IDC_RESTART,
                  IDC_ANTIALIAS, IDC_DRAW_GRID, IDC_DRAW_AXIS_VALUES, IDC_DRAW_AS_BITMAP})
                checks.push_back(d.IsDlgButtonChecked(id));
        },
        false);
    EXPECT_THAT(texts, ElementsAre("60", "40", "400", "6", "2", "500"));
    EXPECT_THAT(checks,
                ElementsAre(false, true, false, true, false, false, true, true, true, false));
}

TEST_F(OptionsCommandTest, RuleAndTopology_StoredBesideTheRecord_TheGameGoesOnUnderThem)
{
    const CPlayfield* before = Playfield();
    const std::vector<BYTE> record = COptions().StoredRecord();
    EXPECT_TRUE(RunOptions(
        [](COptionsDlg& dlg)
        {
            EXPECT_EQ(dlg.GetDlgItemText(IDC_RULE), QStringLiteral("B3/S23"));
            dlg.SetDlgItemText(IDC_RULE, QStringLiteral("b36/s23"));
            qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_TOPOLOGY))->setCurrentIndex(1);
        }));
    EXPECT_EQ(Playfield(), before) << "no new game";
    EXPECT_EQ(RuleText(Playfield()->m_rule), "B36/S23");
    EXPECT_EQ(Playfield()->m_topology, CTopology::Wrapped);
    const CRuleSetting stored = ReadStoredRule(m_fakes.Profile());
    EXPECT_EQ(RuleText(stored.rule), "B36/S23");
    EXPECT_EQ(stored.topology, CTopology::Wrapped);
    EXPECT_EQ(StoredOptions(m_fakes.Profile()).StoredRecord(), record) << "the record is untouched";
    EXPECT_THAT(m_prompts.m_warnings, IsEmpty());

    // A new game plays the stored rule; the dialog shows the game's.
    m_view.NewGame();
    EXPECT_EQ(RuleText(Playfield()->m_rule), "B36/S23");
    EXPECT_TRUE(RunOptions(
        [](COptionsDlg& dlg)
        {
            EXPECT_EQ(dlg.GetDlgItemText(IDC_RULE), QStringLiteral("B36/S23"));
            EXPECT_EQ(qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_TOPOLOGY))->currentIndex(), 1);
        }));
}

TEST_F(OptionsCommandTest, RuleField_TakesNamedAndWrittenRules_RefusesTheRest)
{
    struct Case
    {
        const char* text;
        const char* rule; // null: refused
    };
    const Case cases[] = {
        {"HighLife (B36/S23)", "B36/S23"},
        {"Seeds (B2/S)", "B2/S"},
        {"23/3", "B3/S23"},
        {"B2", "B2/S"},
        {"B3/S23/3", nullptr},
        {"B9/S23", nullptr},
        {"Conway", nullptr},
        {"B3/S23:T10,10", nullptr},
    };
    for (const Case& c : cases)
    {
        m_prompts.m_warnings.clear();
        const bool accepted = RunOptions(
            [&](COptionsDlg& dlg) { dlg.SetDlgItemText(IDC_RULE, QString::fromUtf8(c.text)); });
        EXPECT_EQ(accepted, c.rule != nullptr) << c.text;
        if (c.rule != nullptr)
            EXPECT_EQ(RuleText(Playfield()->m_rule), c.rule) << c.text;
        else
            EXPECT_THAT(m_prompts.m_warnings,
                        ElementsAre(QStringLiteral("Please enter a rule such as B3/S23.")))
                << c.text;
    }
}

TEST(OptionsDlgTest, TabOrder_FollowsTheControlsWithTheBitmapBoxLast)
{
    COptionsDlg dlg;
    const int order[] = {IDC_WIDTH,
                         IDC_HEIGHT,
                         IDC_SPARSE,
                         IDC_NORMAL,
                         IDC_OVERCROWDED,
                         IDC_INTERVAL,
                         IDC_CONTINUE,
                         IDC_STOP,
                         IDC_RESTART,
                         IDC_RESTART_DELAY,
                         IDC_CELL_RADIUS,
                         IDC_ANTIALIAS,
                         IDC_XZOOM,
                         IDC_DRAW_GRID,
                         IDC_DRAW_AXIS_VALUES,
                         IDOK,
                         IDCANCEL,
                         IDC_DRAW_AS_BITMAP,
                         IDC_RULE,
                         IDC_TOPOLOGY};
    QWidget* w = dlg.GetDlgItem(order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i)
    {
        // Skip widgets that take no focus (labels, group boxes) and the
        // text box inside the Rule field, which is the field's own.
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus ||
               (w->parentWidget() == dlg.GetDlgItem(IDC_RULE) && order[i] != IDC_RULE));
        if (order[i] == IDC_RULE && w->parentWidget() == dlg.GetDlgItem(IDC_RULE))
            w = w->parentWidget();
        EXPECT_EQ(w, dlg.GetDlgItem(order[i])) << "position " << i;
    }
}

TEST(OptionsDlgTest, Dialog_HasItsCaptionAndLabels)
{
    COptionsDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Options"));
    QStringList labels;
    for (const int id :
         {IDC_SPARSE, IDC_NORMAL, IDC_OVERCROWDED, IDC_CONTINUE, IDC_STOP, IDC_RESTART,
          IDC_ANTIALIAS, IDC_DRAW_GRID, IDC_DRAW_AXIS_VALUES, IDC_DRAW_AS_BITMAP, IDOK, IDCANCEL})
        labels << static_cast<QAbstractButton*>(dlg.GetDlgItem(id))->text();
    EXPECT_EQ(labels, (QStringList{"Sparse", "Normal", "Overcrowded", "Continue", "Stop",
                                   "Start a new Game after ", "Antialiased draw", "Draw grid",
                                   "Draw axis values", "Draw as bitmap (for big playfield size)",
                                   "OK", "Cancel"}));
}
} // namespace

namespace
{
// Where Tab lands from `from` in a shown dialog.
QWidget* TabFrom(QWidget* from, bool backwards = false)
{
    from->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    return QApplication::focusWidget();
}

TEST(OptionsDlgTest, TabIntoARadioGroup_LandsOnItsCheckedButton_SpaceKeepsTheChoice)
{
    struct Case
    {
        std::int32_t density;
        std::int32_t stagnation;
    };
    for (const Case c : {Case{1, 2}, Case{2, 1}, Case{0, 0}})
    {
        COptionsDlg dlg;
        dlg.m_nDensity = c.density;
        dlg.m_nStagnationMode = c.stagnation;
        dlg.OnInitDialog();
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

        const int densityIds[] = {IDC_SPARSE, IDC_NORMAL, IDC_OVERCROWDED};
        const int stagnationIds[] = {IDC_CONTINUE, IDC_STOP, IDC_RESTART};
        QWidget* density = dlg.GetDlgItem(densityIds[c.density]);
        QWidget* stagnation = dlg.GetDlgItem(stagnationIds[c.stagnation]);
        EXPECT_EQ(TabFrom(dlg.GetDlgItem(IDC_HEIGHT)), density) << "density " << c.density;
        EXPECT_EQ(TabFrom(dlg.GetDlgItem(IDC_INTERVAL)), stagnation)
            << "stagnation " << c.stagnation;
        // Backwards into the group lands on the checked button too.
        EXPECT_EQ(TabFrom(dlg.GetDlgItem(IDC_INTERVAL), true), density);
        // Out of the group Tab goes on to the next control, not the group's
        // next button.
        EXPECT_EQ(TabFrom(density), dlg.GetDlgItem(IDC_INTERVAL));

        QTest::keyClick(density, Qt::Key_Space);
        EXPECT_TRUE(static_cast<QAbstractButton*>(density)->isChecked())
            << "Space on the checked button keeps the choice";
    }
}
} // namespace
