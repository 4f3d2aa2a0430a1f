/*
 * Counts the copies of a step's token and turns the end of the last one into exactly one report to
 * the callback: done from the destructor, or a fatal error sent earlier by fail.
 */
#include "system/SYMI/CConfirmationToken.h"

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TCSI/Assertion.h"
#include "system/SYMI/IChangeRunModeCB.h"
#include "system/SYMI/IManagerCB.h"

namespace SYMI {

IManagerCB::~IManagerCB() = default;

IChangeRunModeCB::~IChangeRunModeCB() = default;

void IChangeRunModeCB::onRunModeSet(ERunModes, ESYMISubModes) {}

CConfirmationToken::CConfirmationToken(IManagerCB* callback) : m_callback(callback)
{
    QEL_ASSERT(callback != nullptr);
}

CConfirmationToken::~CConfirmationToken()
{
    QEL_ASSERT(m_count == 0);
    if (!m_failed.load()) m_callback->stepDone();
}

void CConfirmationToken::addRef()
{
    OSSI::IOSServiceMGR::incrementCounter(&m_count);
}

void CConfirmationToken::release()
{
    // Releasing an uncounted token wraps the count below zero.
    const std::uint16_t count = OSSI::IOSServiceMGR::decrementCounter(&m_count);
    QEL_ASSERT(count != 0xFFFF);
    // The object must come from new, and no member may be touched after this line.
    if (count == 0) delete this;
}

void CConfirmationToken::fail()
{
    // The exchange lets one caller through even when several threads fail the step at once.
    if (m_failed.exchange(true)) return;
    m_callback->fatalError();
}

}  // namespace SYMI
