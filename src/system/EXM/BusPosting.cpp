#include "system/EXM/BusPosting.h"

namespace EXM {

// The application bus is not in the system yet: no bus, nothing posted.
bool isMsgBusInstalled()
{
    return false;
}

void postOnBus(std::int32_t, std::int32_t, const char*) {}

}  // namespace EXM
