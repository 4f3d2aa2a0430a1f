#include "messaging/MSGI/CMyTimerFactory.h"

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMOSTimer.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "platform/Thread.h"

namespace MSGI {

CMyTimerFactory& CMyTimerFactory::instance()
{
    static CMyTimerFactory factory;
    return factory;
}

OXF::OMOSTimer* CMyTimerFactory::createRealTimeTimer(std::uint32_t tickMs, OXF::OMOSTimerCallback callback,
                                                     void* argument)
{
    m_callback.store(callback);
    m_argument.store(argument);
    OXF::OMOSTimer* timer = OXF::getOSFactory()->createTimer(tickMs, &CMyTimerFactory::tick, this);
    OXF::OMOSThreadHandle handle;
    timer->getThreadHandle(handle);
    if (handle) handle.setPriority(tickThreadPriority);  // the periodic timer has no thread of its own
    return timer;
}

OXF::OMOSTimer* CMyTimerFactory::createSimulatedTimer(OXF::OMOSTimerCallback, void*)
{
    QEL_ASSERT(false);
    return nullptr;
}

void CMyTimerFactory::tick(void* factory)
{
    auto* self = static_cast<CMyTimerFactory*>(factory);
    if (OXF::OMOSTimerCallback callback = self->m_callback.load()) callback(self->m_argument.load());
    CTimerCBMgr::instance().advance();
}

namespace {

// Installed before the program entry runs; the first installation wins.
[[maybe_unused]] const bool installedAtLoad = OXF::setTickTimerFactory(&CMyTimerFactory::instance());

}  // namespace

}  // namespace MSGI
