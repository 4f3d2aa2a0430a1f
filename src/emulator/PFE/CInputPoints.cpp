/*
 * Answers reads from the value last computed and reacts to changes: the plain digital point calls
 * its callback, the auto-delete point collects masked bits for the next read.
 */
#include "emulator/PFE/CInputPoints.h"

#include "emulator/PFE/ExpressionLock.h"
#include "io/IOPI/IInterruptCB.h"

namespace PFE {

bool CDigitalInputPoint::getValue(std::int32_t& value)
{
    value = pointValue(peekValue());
    return true;
}

bool CDigitalInputPoint::setInterruptCB(IOPI::IInterruptCB* callback)
{
    OSSI::CMutexGuard guard(expressionLock());
    m_callback = callback;
    return true;
}

void CDigitalInputPoint::removeInterruptCB(IOPI::IInterruptCB* callback)
{
    OSSI::CMutexGuard guard(expressionLock());
    // A late removal by an earlier callback must not drop the one that replaced it.
    if (m_callback == callback) m_callback = nullptr;
}

void CDigitalInputPoint::onValueChanged(double)
{
    if (m_callback != nullptr) m_callback->onInterrupt();
}

void CDigitalInputPointWithAutoDelete::resolve()
{
    CDigitalInputPoint::resolve();
    m_mask = readUnsignedInteger("AutoDeleteMask");
}

bool CDigitalInputPointWithAutoDelete::getValue(std::int32_t& value)
{
    const auto bits = static_cast<std::uint32_t>(pointValue(peekValue()));
    // Masked bits come from the latch alone: with mask 1, a pulse of 1 and back to 0 reads 1, then
    // 0.
    value = static_cast<std::int32_t>((bits & ~m_mask) | m_latched.exchange(0));
    return true;
}

void CDigitalInputPointWithAutoDelete::onValueChanged(double value)
{
    m_latched.fetch_or(static_cast<std::uint32_t>(pointValue(value)) & m_mask);
}

bool CAnalogInputPoint::getValue(std::int32_t& value, std::int32_t)
{
    value = pointValue(peekValue());
    return true;
}

}  // namespace PFE
