#include "app/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void InitResourcesOnce()
{
    Q_INIT_RESOURCE(brimora);
}

void InitBrimoraResources()
{
    static const bool initialised = []
    {
        InitResourcesOnce();
        return true;
    }();
    (void)initialised;
}
