/*
 * Compares OS thread ids, so separate objects for one thread both match.
 */
#include "framework/OXF/OMOSThread.h"

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"

namespace OXF {

bool OMOSThread::isCurrentThread()
{
    return getOSFactory()->getCurrentThreadId() == getId();
}

}  // namespace OXF
