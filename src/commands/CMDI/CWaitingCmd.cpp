#include "commands/CMDI/CWaitingCmd.h"

namespace CMDI {

void CWaitingCmd::execute()
{
    if (isFulfilled()) {
        notifySuccessful();
    } else if (m_timeoutMs == 0) {
        notifyFailed();
    } else {
        startWaiting();
        if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
    }
}

void CWaitingCmd::fulfilled()
{
    if (!isRunning()) return;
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
