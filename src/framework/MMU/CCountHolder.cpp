/*
 * Counts references through the OS service's counters.
 */
#include "framework/MMU/CCountHolder.h"

#include "framework/OSSI/IOSServiceMGR.h"

namespace MMU {

QEL_DEFINE_POOL(CCountHolder, CCountHolder::kPoolBlocks);

std::uint16_t CCountHolder::addRef()
{
    return OSSI::IOSServiceMGR::incrementCounter(&m_count);
}

bool CCountHolder::release()
{
    // An empty holder is never counted, as each empty CGenericRCPtr makes its own, so its release
    // must not count down.
    if (m_object != nullptr) return OSSI::IOSServiceMGR::decrementCounter(&m_count) == 0;
    QEL_ASSERT(m_count == 0);  // counted without an object
    return true;
}

}  // namespace MMU
