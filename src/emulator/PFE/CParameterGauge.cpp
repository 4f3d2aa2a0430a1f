/*
 * Reports a reading from inside its computation: a tick sets m_tick and triggers a recomputation,
 * which sends the value and decides whether further ticks are needed.
 */
#include "emulator/PFE/CParameterGauge.h"

#include "emulator/PFE/ExpressionLock.h"
#include "framework/TCSI/TraceLevels.h"
#include "parameters/PARI/CParamInfo.h"

namespace PFE {

void CParameterGauge::resolveAttributes()
{
    const std::uint32_t id = readUnsignedInteger("ParameterId");
    if (PARI::CParamInfo::exists(static_cast<std::int32_t>(id))) {
        m_parameterId = static_cast<std::int32_t>(id);
    } else {
        // m_parameterId stays -1 here, so compute neither sends nor asks for ticks.
        report(TCSI::Level::Error, "ParameterId " + std::to_string(id) + " is not a parameter of the catalogue");
    }
}

double CParameterGauge::compute()
{
    const double value = input(1);
    bool needed = m_parameterId >= 0;
    if (m_tick && m_parameterId >= 0) {
        if (input(0) != 0.0) {
            sendFloat(m_parameterId, static_cast<float>(value));
        } else {
            needed = false;
        }
    }
    // Cleared after use, so that a recomputation caused by a changed input does not send between
    // ticks.
    m_tick = false;
    needTicks(needed);
    return value;
}

void CParameterGauge::receive(const CMsgPFETick&)
{
    OSSI::CMutexGuard guard(expressionLock());
    // A tick that finds it detached sends nothing and changes nothing.
    if (!needsTicks()) return;
    m_tick = true;
    propagateChange();
}

}  // namespace PFE
