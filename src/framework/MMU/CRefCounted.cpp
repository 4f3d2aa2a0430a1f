/*
 * Changes the count only through the counter callbacks of the OS service, which must be installed
 * before the first addRef or release.
 */
#include "framework/MMU/CRefCounted.h"

#include "framework/OSSI/IOSServiceMGR.h"

namespace MMU {

CRefCounted::~CRefCounted() = default;

void CRefCounted::addRef()
{
    OSSI::IOSServiceMGR::incrementCounter(&m_refCount);
}

void CRefCounted::release()
{
    if (OSSI::IOSServiceMGR::decrementCounter(&m_refCount) == 0) delete this;
}

void CRefCounted::releaseUnowned()
{
    OSSI::IOSServiceMGR::decrementCounter(&m_refCount);
}

}  // namespace MMU
