// The idle-time update: which events start it, that it is queued once for a
// burst of input, and that OnIdle(-1) runs it at once.
#include "app/idle_update.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWidget>

namespace
{
TEST(IdleUpdateTest, IsIdleMessage_FalseForTimersAndMouseMoves_TrueForOtherInput)
{
    const QPointF at(5, 5);
    struct Case
    {
        const char* name;
        // Each case owns its event through the base class, since timer, mouse and key events have
        // different types.
        std::unique_ptr<QEvent> event;
        bool expected;
    };
    // The paint case is an UpdateRequest, which Qt uses to have a window repainted. If it counted
    // as input, an update that repaints something could bring about the next update.
    Case cases[] = {
        {"timer", std::make_unique<QTimerEvent>(1), false},
        {"mouse move",
         std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton,
                                       Qt::NoModifier),
         false},
        {"paint", std::make_unique<QEvent>(QEvent::UpdateRequest), false},
        {"key press", std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier),
         true},
        {"key release", std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier),
         true},
        {"button press",
         std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, Qt::LeftButton,
                                       Qt::LeftButton, Qt::NoModifier),
         true},
        {"button release",
         std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, at, at, Qt::LeftButton,
                                       Qt::NoButton, Qt::NoModifier),
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIdleUpdate::IsIdleMessage(*c.event), c.expected) << c.name;
}

TEST(IdleUpdateTest, OnIdleMinusOne_RunsThePassAtOnce)
{
    int passes = 0;
    CIdleUpdate idle([&passes] { ++passes; });
    // No event loop runs between this call and the check, so the pass must have run inside OnIdle
    // itself.
    idle.OnIdle(-1);
    EXPECT_EQ(passes, 1);
}

TEST(IdleUpdateTest, InputEvents_QueueOnePass_TimerTicksQueueNone)
{
    int passes = 0;
    CIdleUpdate idle([&passes] { ++passes; });
    QWidget target;
    // A filter on the application object sees events before their receiver does, so a plain widget
    // that is never shown is enough as a target.
    qApp->installEventFilter(&idle);

    QTimerEvent tick(1);
    // sendEvent delivers at once, through the filter, so the queue state can be read on the next
    // line.
    QApplication::sendEvent(&target, &tick);
    EXPECT_FALSE(idle.IsPassQueued()) << "a timer tick starts no update";
    const QPointF at(3, 3);
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    EXPECT_FALSE(idle.IsPassQueued()) << "a mouse move starts no update";

    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Press and release both count as input. Sent with no event loop between them, they must still
    // share one queued pass.
    QApplication::sendEvent(&target, &press);
    QApplication::sendEvent(&target, &release);
    EXPECT_TRUE(idle.IsPassQueued());
    EXPECT_EQ(passes, 0) << "queued, not run inside the input";

    QApplication::processEvents();
    EXPECT_EQ(passes, 1) << "one pass for the burst";
    // The second round shows that the pass was taken off the queue and that running it did not
    // queue another.
    QApplication::processEvents();
    EXPECT_EQ(passes, 1);
    // The application object is shared with other tests, so the filter must not stay on it.
    qApp->removeEventFilter(&idle);
}

TEST(IdleUpdateTest, KeyAboutToBeMatched_BringsTheCommandsUpToDateAtOnce)
{
    int passes = 0;
    CIdleUpdate idle([&passes] { ++passes; });
    QWidget target;
    qApp->installEventFilter(&idle);
    // Qt sends ShortcutOverride before it matches a key with the shortcuts, and it passes over
    // disabled actions. A queued pass would come too late: if Enter has just stopped the game,
    // Space finds Single Step enabled only when the update has already run.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&target, &override);
    EXPECT_EQ(passes, 1);
    qApp->removeEventFilter(&idle);
}
} // namespace
