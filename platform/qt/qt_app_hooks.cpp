/*
 * Keeps the program's main message bar pointer and its idle-update callback behind free functions;
 * an unset bar reads as null, an unset callback does nothing.
 */
#include "platform/qt/app_hooks.h"

#include <utility>

namespace
{
CMessageBar* g_messageBar = nullptr;
std::function<void()> g_idleUpdate;
} // namespace

CMessageBar* GetMainMessageBar()
{
    return g_messageBar;
}

void SetMainMessageBar(CMessageBar* bar)
{
    g_messageBar = bar;
}

void RunIdleUpdate()
{
    if (g_idleUpdate)
        g_idleUpdate();
}

void SetIdleUpdateHandler(std::function<void()> handler)
{
    g_idleUpdate = std::move(handler);
}
