/*
 * Remembers modes in a vector used from both ends: the back is the top, the front the oldest.
 */
#include "machine/MAC/CPreviousModeStack.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"

namespace MAC {

void CPreviousModeStack::push(const CSystemMode& mode)
{
    std::erase(m_modes, mode);
    m_modes.push_back(mode);
    // A push adds at most one entry, so one drop is enough.
    if (m_modes.size() >= kDropAt) m_modes.erase(m_modes.begin());
}

CSystemMode CPreviousModeStack::pop()
{
    QEL_ASSERT(!m_modes.empty());
    const CSystemMode top = m_modes.back();
    m_modes.pop_back();
    return top;
}

}  // namespace MAC
