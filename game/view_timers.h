// The view's two timers, generation (0) and restart (1), as the game model's
// scheduler: two QBasicTimers whose events reach the view that owns them.
#pragma once

#include "game/game_host.h"

#include <QBasicTimer>

#include <cstdint>
#include <functional>

class QObject;

class CViewTimers final : public CGameScheduler
{
public:
    // The timers' events go to `owner`; `tickCount` times their arming.
    CViewTimers(QObject& owner, std::function<std::uint64_t()> tickCount);

    // Arms timer `id` (0 or 1) with a period of `elapseMs`, restarting it
    // when it runs; KillTimer stops it. Other ids are ignored.
    void SetTimer(int id, int elapseMs) override;
    void KillTimer(int id) override;

    // Whether timer `id` is armed, its period and the tick-clock time of its
    // last arming.
    [[nodiscard]] bool IsTimerActive(int id) const;
    [[nodiscard]] int GetTimerPeriod(int id) const;
    [[nodiscard]] std::uint64_t GetTimerArmedTick(int id) const;
    // The id (0 or 1) of the armed timer whose Qt timer id is `qtTimerId`;
    // -1 for any other.
    [[nodiscard]] int IdOf(int qtTimerId) const;

private:
    static constexpr int kTimers = 2;

    QObject& m_owner;
    std::function<std::uint64_t()> m_tickCount;
    QBasicTimer m_timers[kTimers];
    int m_nPeriod[kTimers] = {};
    std::uint64_t m_nArmedTick[kTimers] = {};
};
