/*
 * Streams the parameters of the wait and argument commands, and decides whether a wait needs a
 * timer or ends at once.
 */
#include "commands/CMDI/CCmdSimple.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

CCmdWait::CCmdWait(std::int32_t timeoutMs) : m_timeoutMs(timeoutMs)
{
    QEL_ASSERT(timeoutMs > 0);
}

void CCmdWait::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
}

void CCmdWait::execute()
{
    // A value read by serialize does not pass the constructor's check, so zero and negative values
    // can arrive here.
    if (m_timeoutMs > 0) {
        startTimeout(m_timeoutMs);
    } else if (m_timeoutMs < 0) {
        notifyFailed();
    } else {
        notifySuccessful();
    }
}

void CCmdXXXYYY::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "MyArgument", m_argument);
}

}  // namespace CMDI
