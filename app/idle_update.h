// The idle-time update of the program's commands and status panes. After an
// input event (a key, a click, the wheel; not a mouse move and never a timer)
// one update pass is queued; it runs once the events waiting at that moment
// have been handled, however many inputs came before it. OnIdle(-1) runs the
// pass at once. A running game therefore refreshes its status panes through
// the step cycle alone.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QEvent;

class CIdleUpdate : public QObject
{
    Q_OBJECT

public:
    // `pass` is the update pass (the main frame's); it may be set later.
    explicit CIdleUpdate(std::function<void()> pass = {}, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CIdleUpdate)

    void SetPass(std::function<void()> pass) { m_pass = std::move(pass); }

    // Whether `event` starts idle processing: false for timer ticks and mouse
    // moves, and for everything that is not user input.
    [[nodiscard]] static bool IsIdleMessage(const QEvent& event);

    // Runs the pass now when `count` is -1 (or any negative count); queues it
    // otherwise. A queued pass that a direct one overtakes still runs.
    void OnIdle(long count);
    [[nodiscard]] bool IsPassQueued() const { return m_queued.isActive(); }

    // Application event filter: queues a pass after an idle message.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunPass();

    std::function<void()> m_pass;
    QTimer m_queued;
};
