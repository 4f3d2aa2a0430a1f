#include "commands/CMDI/CWaitingCmd.h"

namespace CMDI {

void CWaitingCmd::execute()
{
    // With TimeoutMs 0, a zeroTimeoutMs of 200 waits at most 200 ms.
    const std::int32_t limit = m_timeoutMs == 0 ? zeroTimeoutMs() : m_timeoutMs;
    if (isFulfilled()) {
        notifySuccessful();
    } else if (limit == 0) {
        notifyFailed();
    } else {
        startWaiting();
        if (limit > 0) startTimeout(limit);
    }
}

void CWaitingCmd::fulfilled()
{
    if (!isRunning()) return;
    // Waiting stops before the outcome is sent, as in onTimeout, so the ended run no longer
    // listens.
    stopWaiting();
    notifySuccessful();
}

void CWaitingCmd::onTimeout()
{
    stopWaiting();
    notifyFailed();
}

void CWaitingCmd::doTerminate()
{
    stopWaiting();
}

}  // namespace CMDI
