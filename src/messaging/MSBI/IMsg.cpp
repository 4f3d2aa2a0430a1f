/*
 * Counts references atomically and builds the trace text from the name and whatever fields a
 * derived class appends.
 */
#include "messaging/MSBI/IMsg.h"

#include "framework/TCSI/Assertion.h"

namespace MSBI {

IMsg::~IMsg() = default;

void IMsg::addRef() const
{
    m_refCount.fetch_add(1, std::memory_order_relaxed);
}

void IMsg::release() const
{
    // fetch_sub returns the old count, so 1 means the last reference went. Acquire-release order
    // makes other threads' earlier use complete before the delete.
    const std::int32_t before = m_refCount.fetch_sub(1, std::memory_order_acq_rel);
    QEL_ASSERT(before > 0);
    if (before == 1) delete this;
}

void IMsg::writeFields(std::string&) const {}

std::string IMsg::getTraceText() const
{
    std::string fields;
    writeFields(fields);
    std::string text = getName();
    if (!fields.empty()) text += ' ' + fields;
    return text;
}

}  // namespace MSBI
