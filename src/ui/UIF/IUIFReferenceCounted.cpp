/*
 * Ties an object's life to its holders' count, checking it at each way out.
 */
#include "ui/UIF/IUIFReferenceCounted.h"

#include "framework/TCSI/Assertion.h"

namespace UIF {

IUIFReferenceCounted::~IUIFReferenceCounted()
{
    QEL_ASSERT(m_refCount == 0);
}

void IUIFReferenceCounted::addRef()
{
    ++m_refCount;
}

void IUIFReferenceCounted::release()
{
    QEL_ASSERT(m_refCount > 0);
    // The object may be gone after deleteSelf, so nothing may follow it here.
    if (--m_refCount == 0) deleteSelf();
}

void IUIFReferenceCounted::deleteSelf()
{
    QEL_ASSERT(m_refCount == 0);
    delete this;
}

}  // namespace UIF
