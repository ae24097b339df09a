#include "app/resources.h"

#include <QIcon>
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

QIcon ApplicationIcon()
{
    InitBrimoraResources();
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/brimora-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("brimora"), icon);
}
