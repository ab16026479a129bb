/*
 * Registers the fixtally and skin Qt resources, outside any namespace as Q_INIT_RESOURCE requires.
 */
#include "core/resources.h"

#include <QtGlobal>

static void init_carried_resources()
{
    Q_INIT_RESOURCE(fixtally);
    Q_INIT_RESOURCE(skin);
}

namespace fixtally {

void init_resources()
{
    init_carried_resources();
}

}  // namespace fixtally
