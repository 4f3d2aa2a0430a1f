#include "framework/OXF/OXF.h"

#include <atomic>

#include "framework/OXF/NTOSFactory.h"
#include "platform/Thread.h"

namespace OXF {

namespace {
std::atomic<bool> shuttingDown{false};
}

OMOSFactory* getOSFactory()
{
    static NTOSFactory factory;
    return &factory;
}

bool isShuttingDown()
{
    return shuttingDown.load();
}

void setShuttingDown(bool on)
{
    shuttingDown.store(on);
}

void closeHandleLater(OMOSThreadHandle handle)
{
    // A handle stays valid after its thread has ended, so dropping this reference now closes
    // it exactly once, whether or not the thread is still on its way out.
    handle.reset();
}

}  // namespace OXF
