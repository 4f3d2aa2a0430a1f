/*
 * Keeps the status of the answer and wakes the caller blocked in wait().
 */
#include "persistence/PLAI/CAccessSynch.h"

namespace PLAI {

void CAccessSynch::onResult(bool loaded)
{
    onStatus(loaded ? kStatusDone : kStatusFailed);
}

void CAccessSynch::onStatus(std::int32_t status)
{
    // Set before the signal, so that wait() returns the new status.
    m_status = status;
    m_answered.signal();
}

std::int32_t CAccessSynch::wait()
{
    m_answered.wait();
    return m_status;
}

}  // namespace PLAI
