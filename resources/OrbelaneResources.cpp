#include "OrbelaneResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function in the global namespace, so it is called from one here.
static void InitResourcesOnce()
{
    Q_INIT_RESOURCE(Orbelane);
}

void InitOrbelaneResources()
{
    static const bool done = (InitResourcesOnce(), true);
    (void)done;
}
