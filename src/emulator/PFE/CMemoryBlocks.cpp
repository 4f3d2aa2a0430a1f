/*
 * Computes the blocks whose result depends on their past: both start from cachedValue and record
 * the input whose edge they watch. A tick reaches the monoflop through receive, which propagates
 * so that compute can end the pulse.
 */
#include "emulator/PFE/CMemoryBlocks.h"

#include "emulator/PFE/CEmulatorClock.h"
#include "emulator/PFE/ExpressionLock.h"

namespace PFE {

double CDFlipflop::compute()
{
    double out = cachedValue();
    const double clock = input(0);
    if (input(3) == 0.0) {
        out = 1.0;
    } else if (input(2) == 0.0) {
        out = 0.0;
    } else if (m_previousClock == 0.0 && clock > 0.0) {
        out = input(1);
    }
    // Recorded even when set or reset decided, so a clock that rose meanwhile is no edge
    // afterwards.
    m_previousClock = clock;
    return out;
}

double CMonoflop::compute()
{
    double out = cachedValue();
    const std::int64_t now = CEmulatorClock::nowMicroseconds();
    // With Time 2, exactly 2.0 seconds still run and 2.01 end the pulse.
    if (m_running && static_cast<double>(m_time) < static_cast<double>(now - m_start) / 1000000.0) {
        out = 0.0;
        m_running = false;
    }
    const double b = input(0);
    const double notA = input(1);
    const double notReset = input(2);
    if (notReset == 0.0) {
        out = 0.0;
    } else if (notA > 0.0 || b == 0.0) {
        // A running pulse outlasts these inputs.
        if (!m_running) out = 0.0;
    } else if (notReset > 0.0 && notA == 0.0 && m_previousNotA > 0.0) {
        out = 1.0;
        m_running = true;
        m_start = now;
    }
    m_previousNotA = notA;
    needTicks(m_running);
    return out;
}

void CMonoflop::receive(const CMsgPFETick&)
{
    OSSI::CMutexGuard guard(expressionLock());
    if (needsTicks()) propagateChange();
}

}  // namespace PFE
