// The view's timers.
#include "game/view_timers.h"

#include <QObject>

namespace
{
// Ids index the two-element arrays directly, so each method that takes one checks it here first: 2
// or -1 is ignored or answered with false or 0.
bool IsTimerId(int id)
{
    return id == kGenerationTimer || id == kRestartTimer;
}
} // namespace

CViewTimers::CViewTimers(QObject& owner, std::function<std::uint64_t()> tickCount)
    : m_owner(owner), m_tickCount(std::move(tickCount))
{
}

void CViewTimers::SetTimer(int id, int elapseMs)
{
    if (!IsTimerId(id))
        return;
    m_timers[id].start(elapseMs, Qt::PreciseTimer, &m_owner);
    m_nPeriod[id] = elapseMs;
    m_nArmedTick[id] = m_tickCount();
}

// The period and armed tick stay as they were, so their getters still answer for a stopped timer.
void CViewTimers::KillTimer(int id)
{
    if (IsTimerId(id))
        m_timers[id].stop();
}

bool CViewTimers::IsTimerActive(int id) const
{
    return IsTimerId(id) && m_timers[id].isActive();
}

int CViewTimers::GetTimerPeriod(int id) const
{
    return IsTimerId(id) ? m_nPeriod[id] : 0;
}

std::uint64_t CViewTimers::GetTimerArmedTick(int id) const
{
    return IsTimerId(id) ? m_nArmedTick[id] : 0;
}

int CViewTimers::IdOf(int qtTimerId) const
{
    // A stopped timer holds no live Qt id, so it is skipped.
    for (int id = 0; id < kTimers; ++id)
        if (m_timers[id].isActive() && m_timers[id].timerId() == qtTimerId)
            return id;
    return -1;
}
