/*
 * Supplies the shared spring figures and the per-step bookkeeping that the concrete strategies
 * build on. A strategy takes its trace period over after reading its configuration, then asks the
 * timer and the decimator as it steps.
 */
#include "machine/PCS/CBasePCSStrategy.h"

#include "commands/CCV/CLastParameter.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace PCS {

void CSharedGeneralConfig::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Trace", m_trace);
    SERI::stream(context, "ResolutionPosEncoder", m_resolutionPosEncoder);
    SERI::stream(context, "FeedDogHub", m_feedDogHub);
    SERI::stream(context, "SpringF0", m_spring.f0);
    SERI::stream(context, "SpringRate", m_spring.rate);
}

// The integer figure is in mN and is scaled on return: the default 3000 gives 3.0 N.
float CSharedGeneralConfig::getSpringMinPressure() const
{
    std::int32_t millinewtons = m_spring.f0;
    std::int32_t announced = 0;
    if (CCV::CLastParameter(kSpringMinPressureId).getLong(announced)) millinewtons = announced;
    return static_cast<float>(millinewtons) / 1000.0F;
}

float CSharedGeneralConfig::getSpringRate() const
{
    float rate = m_spring.rate;
    float announced = 0.0F;
    if (CCV::CLastParameter(kSpringRateId).getFloat(announced)) rate = announced;
    return rate;
}

CBasePCSStrategy::CBasePCSStrategy() : m_shared(std::make_unique<CSharedGeneralConfig>()) {}

CBasePCSStrategy::~CBasePCSStrategy() = default;

std::int32_t CBasePCSStrategy::takeElapsedUs(OSSI::TimeStamp stamp)
{
    // A previous stamp of 0 means that there is none, so the first step after clearStepTimer gets
    // 0 instead of a huge interval.
    m_elapsedUs = m_previousStamp != 0 ? OSSI::IOSServiceMGR::getElapsedMicroseconds(m_previousStamp, stamp) : 0;
    m_previousStamp = stamp;
    return m_elapsedUs;
}

// Each call counts as a step. With a period of 3 and the countdown at 0, steps 1, 4 and 7 are
// traced; a period of 0 or less traces nothing.
bool CBasePCSStrategy::isTraceStep()
{
    if (m_tracePeriod <= 0) return false;
    if (--m_traceCountdown > 0) return false;
    m_traceCountdown = m_tracePeriod;
    return true;
}

void CBasePCSStrategy::onConfigurationRead()
{
    m_tracePeriod = m_shared->getTrace();
    m_traceCountdown = 0;
}

// Returns false when there is no persistence manager.
bool CBasePCSStrategy::loadSelf()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    return persistence != nullptr && persistence->loadObject(*this);
}

}  // namespace PCS
