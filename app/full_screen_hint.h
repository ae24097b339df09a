// The hint that full-screen mode shows over the view for a few seconds, since
// the menu that names its key is hidden then: "Press Esc or F11 to leave full
// screen". It dismisses itself; it takes no focus and lets the mouse through.
#pragma once

#include <QLabel>
#include <QTimer>

class CFullScreenHint : public QLabel
{
    Q_OBJECT

public:
    // How long the hint stays.
    static constexpr int kDefaultDurationMs = 3000;

    // A hidden hint over `parent` (the view's edge), centred near its top.
    explicit CFullScreenHint(QWidget* parent);
    Q_DISABLE_COPY_MOVE(CFullScreenHint)

    // Shows the hint for the duration, restarting it when it is shown.
    void Popup();
    // Hides it at once (leaving full-screen mode).
    void Dismiss();

    // Tests: a shorter duration.
    void SetDurationForTesting(int ms) { m_timer.setInterval(ms); }
    [[nodiscard]] bool IsTimerActive() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QTimer m_timer;
};
