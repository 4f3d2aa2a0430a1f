/*
 * Computes small signal blocks from their inputs. Minimum, maximum and sine depend on the present
 * inputs alone; the clutch, the derivation and the latching digital input also keep state from one
 * computation to the next, and their first computation reports no movement or edge. The derivation
 * counts ticks as well, under the expression lock, to bring its result back to 0 once the input
 * rests.
 */
#include "emulator/PFE/CSignalBlocks.h"

#include <cmath>

#include "emulator/PFE/ExpressionLock.h"

namespace PFE {

namespace {

// A full turn, 2 pi.
const double kFullTurn = 4.0 * std::acos(0.0);

bool isZero(double value)
{
    return std::fabs(value) < CExpression::kTolerance;
}

}  // namespace

double CMinimum::compute()
{
    const double a = input(0);
    const double b = input(1);
    return b > a ? a : b;
}

double CMaximum::compute()
{
    const double a = input(0);
    const double b = input(1);
    return b < a ? a : b;
}

double CSinus::compute()
{
    return std::sin(input(0) * kFullTurn) / 2.0;
}

void CClutch::resolveAttributes()
{
    m_position = readFloat("InitialValue");
    loadValue(m_position);
    m_minValue = readFloat("MinValue");
    m_maxValue = readFloat("MaxValue");
}

double CClutch::compute()
{
    const double value = input(1);
    if (m_first) {
        m_first = false;
    } else if (isZero(input(0))) {
        double d = value - m_previousInput;
        if (d > 0.5) {
            d -= 1.0;
        } else if (d <= -0.5) {
            d += 1.0;
        }
        m_position += d;
        if (!isZero(m_minValue - m_maxValue)) {
            if (m_position < m_minValue) {
                m_position = m_minValue;
            } else if (m_position > m_maxValue) {
                m_position = m_maxValue;
            }
        }
        if (m_position >= 1.0) {
            m_position -= 1.0;
        } else if (m_position < 0.0) {
            m_position += 1.0;
        }
    }
    // Kept up to date while declutched too, so turning done then is not caught up: if the input
    // goes from 0.2 to 0.6 declutched, the next step counts from 0.6.
    m_previousInput = value;
    return m_position;
}

void CClutch::receive(const PFEI::CMsgPFESaveItemValues&)
{
    saveValue();
}

void CDerivation::resolveAttributes()
{
    // The count is meant in whole ticks: 0.29 s is 29 ticks, though 0.29 x 100 is a little less.
    const double ticks = std::floor(readFloat("TimeOut") * 100.0 + 1e-9);
    // A negative or NaN time gives 0. The upper limit comes before the cast, which is undefined
    // for a value beyond 32 bits.
    m_timeOutTicks = ticks > 0.0 ? (ticks < 4294967295.0 ? static_cast<std::uint32_t>(ticks) : 4294967295u) : 0u;
}

double CDerivation::compute()
{
    const double result = derive();
    needTicks(result != 0.0);
    return result;
}

double CDerivation::derive()
{
    m_ticks = 0;
    const double value = input(0);
    if (m_first) {
        m_first = false;
        m_previousInput = value;
        m_result = 0.0;
        return m_result;
    }
    double d = value - m_previousInput;
    // The previous input stays unchanged here, so a creep below the tolerance adds up until it
    // counts as a step.
    if (isZero(d)) {
        m_result = 0.0;
        return m_result;
    }
    if (d > 0.5) {
        d -= 1.0;
    } else if (d < -0.5) {
        d += 1.0;
    }
    m_result = d;
    m_previousInput = value;
    return m_result;
}

void CDerivation::receive(const CMsgPFETick&)
{
    OSSI::CMutexGuard guard(expressionLock());
    // At 0 a computation on the unchanged input gives 0 again, and it resets the count.
    if (!needsTicks()) return;
    if (++m_ticks >= m_timeOutTicks) propagateChange();
}

double CDigitalInputPointThreadPreload::compute()
{
    const double now = COutputExpression::compute();
    const double before = cachedValue();
    std::uint32_t bits = 0;
    if (now > 0.0) {
        bits = kHigh | (m_evaluated && before == 0.0 ? kRising : 0u);
    } else if (now == 0.0) {
        bits = kZero | (m_evaluated && before > 0.0 ? kFalling : 0u);
    }
    m_evaluated = true;
    // Bits add up until the next read. With 4 left by the last read, a pulse 0, 1, 0 adds 2 + 8
    // and then 4 + 16, so the read finds 30.
    m_status.fetch_or(bits);
    return now;
}

bool CDigitalInputPointThreadPreload::getValue(std::int32_t& value)
{
    const double now = peekValue();
    // Taking and replacing the bits is one atomic step, so an edge latched meanwhile is in this
    // read or the next.
    const std::uint32_t status = m_status.exchange(now == 0.0 ? kZero : kHigh);
    value = static_cast<std::int32_t>((static_cast<std::uint32_t>(pointValue(now)) & 1u) | status);
    return true;
}

}  // namespace PFE
