/*
 * Counts the holders of an exception object and deletes it when the last one lets go. A null text
 * is stored as an empty string, because std::string must not be built from null.
 */
#include "system/EXMI/IException.h"

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TCSI/Assertion.h"

namespace EXMI {

IException::IException(std::int32_t id, const char* text, std::int32_t severity)
    : m_id(id), m_text(text != nullptr ? text : ""), m_severity(severity)
{
}

IException::~IException()
{
    QEL_ASSERT(m_refCount == 0);
}

void IException::addRef()
{
    OSSI::IOSServiceMGR::incrementCounter(&m_refCount);
}

void IException::release()
{
    // The decrement's own result is tested instead of reading m_refCount again, so of two threads
    // releasing at once only one sees 0 and deletes.
    if (OSSI::IOSServiceMGR::decrementCounter(&m_refCount) == 0) delete this;
}

void IException::setText(const char* text)
{
    m_text = text != nullptr ? text : "";
}

}  // namespace EXMI
