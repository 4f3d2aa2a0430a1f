/*
 * Holds the destructor and the getter that insists on an assigned thread.
 */
#include "framework/THMI/IThreadOwner.h"

#include "framework/TCSI/Assertion.h"

namespace THMI {

IThreadOwner::~IThreadOwner() = default;

OXF::OMThread* IThreadOwner::getThread() const
{
    QEL_ASSERT(m_thread != nullptr);
    return m_thread;
}

}  // namespace THMI
