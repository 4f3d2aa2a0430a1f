/*
 * Turns changes of the input into change requests of one parameter, repeated until that parameter
 * is announced with the wanted value. compute records the reading and sets m_due, the tick handler
 * sends while it is set, and the announcement handler clears it. Both handlers take the expression
 * lock before they touch this shared state.
 */
#include "emulator/PFE/CParameterSensor.h"

#include <algorithm>
#include <cmath>

#include "emulator/PFE/ExpressionLock.h"
#include "framework/TCSI/TraceLevels.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace PFE {

void CParameterSensor::resolveAttributes()
{
    const std::uint32_t id = readUnsignedInteger("ParameterId");
    const auto type = PARI::CParamInfo::getType(static_cast<std::int32_t>(id));
    if (!PARI::CParamInfo::exists(static_cast<std::int32_t>(id))) {
        report(TCSI::Level::Error, "ParameterId " + std::to_string(id) + " is not a parameter of the catalogue");
    } else if (type != PARI::CVariant::Bool && type != PARI::CVariant::Long && type != PARI::CVariant::Float) {
        report(TCSI::Level::Error, "ParameterId " + std::to_string(id) + " is not a number");
    } else {
        m_parameterId = static_cast<std::int32_t>(id);
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(m_parameterId, true);
    }
}

double CParameterSensor::compute()
{
    const double value = input(0);
    // Compares with the last accepted reading, not the last computed one, so slow drift adds up
    // until it exceeds kTolerance.
    if (!m_computed || std::fabs(value - m_reading) > kTolerance) {
        m_computed = true;
        m_reading = value;
        m_due = m_parameterId >= 0;
        // A new reading goes out on the next tick instead of waiting out the pause of the previous
        // request.
        m_wait = 0;
    }
    needTicks(m_due);
    return value;
}

void CParameterSensor::request()
{
    switch (PARI::CParamInfo::getType(m_parameterId)) {
    case PARI::CVariant::Bool: sendBool(m_parameterId, m_reading != 0.0); break;
    case PARI::CVariant::Long: sendLong(m_parameterId, static_cast<std::int32_t>(std::lround(m_reading))); break;
    default: sendFloat(m_parameterId, static_cast<float>(m_reading)); break;
    }
}

void CParameterSensor::receive(const CMsgPFETick&)
{
    OSSI::CMutexGuard guard(expressionLock());
    if (!m_due) {
        needTicks(false);
        return;
    }
    // After a request m_wait is 50: the next 50 ticks count it down to 0 and return, and the one
    // after them sends again.
    if (m_wait-- > 0) return;
    m_wait = kRetryTicks;
    request();
}

void CParameterSensor::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (!PARI::CParameter::hasValueConst(parameter, PARI::CParameter::Temp, true)) return;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    if (!value->isScalar()) return;
    OSSI::CMutexGuard guard(expressionLock());
    const double announced = value->getType() == PARI::CVariant::Bool ? (value->getBool() ? 1.0 : 0.0) : double(value->getFloat());
    const double wanted = PARI::CParamInfo::getType(m_parameterId) == PARI::CVariant::Bool ? (m_reading != 0.0 ? 1.0 : 0.0) : m_reading;
    // The limit grows with the value, so that rounding to float does not prevent a match: 0.002
    // for a wanted 2000, and 0.000001 for values up to 1.
    if (m_due && std::fabs(announced - wanted) <= 1e-6 * std::max(1.0, std::fabs(wanted))) {
        m_due = false;
        needTicks(false);
    }
}

}  // namespace PFE
