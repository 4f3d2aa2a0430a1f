/*
 * Forwards to the reactive object's own getThread and setThread, with false as setThread's fixed
 * second argument.
 */
#include "framework/OSSI/ThreadHelpers.h"

#include "framework/OXF/OMReactive.h"

namespace OSSI {

OXF::OMThread* getThread(const OXF::OMReactive& reactive)
{
    return reactive.getThread();
}

void setThread(OXF::OMReactive& reactive, OXF::OMThread* thread)
{
    reactive.setThread(thread, false);
}

}  // namespace OSSI
