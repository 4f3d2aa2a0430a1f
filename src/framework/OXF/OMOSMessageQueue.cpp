/*
 * Default queue behaviour: of the parameters, only the put flag reaches put; the sender is
 * dropped.
 */
#include "framework/OXF/OMOSMessageQueue.h"

#include "framework/OXF/OMOSEventGenerationParams.h"

namespace OXF {

bool OMOSMessageQueue::putWithParams(void* item, const IOxfEventGenerationParams& params)
{
    return put(item, params.getPutFlag());
}

void OMOSMessageQueue::setOwnerThreadId(OMOSThreadId) {}

}  // namespace OXF
