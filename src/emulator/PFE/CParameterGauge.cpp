#include "emulator/PFE/CParameterGauge.h"

#include "framework/TCSI/TraceLevels.h"
#include "parameters/PARI/CParamInfo.h"

namespace PFE {

void CParameterGauge::resolveAttributes()
{
    const std::uint32_t id = readUnsignedInteger("ParameterId");
    if (PARI::CParamInfo::exists(static_cast<std::int32_t>(id))) {
        m_parameterId = static_cast<std::int32_t>(id);
    } else {
        report(TCSI::Level::Error, "ParameterId " + std::to_string(id) + " is not a parameter of the catalogue");
    }
}

double CParameterGauge::compute()
{
    const double value = input(1);
    if (m_tick && m_parameterId >= 0 && input(0) != 0.0) sendFloat(m_parameterId, static_cast<float>(value));
    m_tick = false;
    return value;
}

void CParameterGauge::receive(const CMsgPFETick&)
{
    m_tick = true;
    notifyChanged();
}

}  // namespace PFE
