/*
 * Turns the nominal pressure and the measured fabric thickness into the pressure for one step. The
 * variant's strategy object holds the working pressure; calculate drives it through a fixed series
 * of calls, then averages the outcome with earlier ones kept in m_history. Settings come in
 * through serialize, and start resets both history and working pressure. A variant must have
 * called setStrategy before initialize, start or calculate, which use m_strategy without a check.
 */
#include "machine/PCS/CBasePressureSetting.h"

#include "machine/PCS/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace PCS {

void CBasePressureSetting::CBaseConfig::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "PressureMin", pressureMin);
    SERI::stream(context, "PressureMax", pressureMax);
    SERI::stream(context, "SmoothingCount", smoothingCount);
}

void CBasePressureSetting::CThicknessCorrection::CThicknToPressurePoint::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "FabThickn", fabThickn);
    SERI::stream(context, "PressureCorr", pressureCorr);
}

CBasePressureSetting::CThicknessCorrection::~CThicknessCorrection()
{
    // The list owns its points, so one added through points() must come from new and must not be
    // deleted elsewhere.
    for (CThicknToPressurePoint* point : m_points) delete point;
}

void CBasePressureSetting::CThicknessCorrection::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ThicknessCorrList", m_points, *this);
}

SERI::IComplexType* CBasePressureSetting::CThicknessCorrection::create(const std::string&)
{
    return new CThicknToPressurePoint;
}

// Scans for the last point at or below the thickness and the first above it, so the points must be
// stored in rising thickness. With points (1.0, 100) and (2.0, 300), a thickness of 1.5 gives 100
// + 200 × 0.5 / 1.0 = 200.
std::int32_t CBasePressureSetting::CThicknessCorrection::getCorrection(float thickness) const
{
    if (m_points.size() < 2) return 0;
    const CThicknToPressurePoint* lower = nullptr;
    const CThicknToPressurePoint* upper = nullptr;
    for (const CThicknToPressurePoint* point : m_points) {
        if (point->fabThickn <= thickness) lower = point;
        else if (upper == nullptr) upper = point;
    }
    if (lower == nullptr && upper == nullptr) return 0;
    if (lower == nullptr) return upper->pressureCorr;
    if (upper == nullptr) return lower->pressureCorr;
    const float span = upper->fabThickn - lower->fabThickn;
    if (span == 0.0F) return lower->pressureCorr;
    const float share = static_cast<float>(upper->pressureCorr - lower->pressureCorr) * (thickness - lower->fabThickn) / span;
    return lower->pressureCorr + static_cast<std::int32_t>(share);
}

CBasePressureSetting::CBasePressureSetting()
    : m_baseConfig(std::make_unique<CBaseConfig>(&getSharedConfig())), m_correction(std::make_unique<CThicknessCorrection>())
{
}

CBasePressureSetting::~CBasePressureSetting()
{
    m_baseConfig.reset();
    m_correction.reset();
}

void CBasePressureSetting::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "SharedConfig", getSharedConfig());
    SERI::stream(context, "BaseConfig", *m_baseConfig);
    SERI::stream(context, "ThicknessCorrection", *m_correction);
    if (m_strategyConfig != nullptr) SERI::stream(context, "Strategy", *m_strategyConfig);
    setConfigured(true);
    onConfigurationRead();
}

void CBasePressureSetting::initialize(SYMI::CConfirmationTokenPtr token)
{
    IPCSPressureSetting::initialize(token);
    clearStepTimer();
    m_strategy->resetPressure();
}

bool CBasePressureSetting::loadConfiguration()
{
    return loadSelf();
}

void CBasePressureSetting::start()
{
    IPCSPressureSetting::start();
    clearStepTimer();
    restartTraceCountdown();
    // Pressures of the previous run would otherwise enter the first averages.
    m_history.clear();
    m_strategy->resetPressure();
}

bool CBasePressureSetting::calculate(const PCSI::CPressureSettingInput& input, PCSI::CPressureSettingResult& result)
{
    const PCSI::CFabricThicknessResult& thickness = input.getFabricThicknessResult();
    m_strategy->setNominal(input.getNominalPressure());
    // Overwrites the working pressure, which still holds the last step's average. The correction
    // has to follow it, and the limit has to follow the correction so that it covers the sum.
    m_strategy->computeNominal();
    m_strategy->onThickness(thickness.getThickness(), thickness.getSpeed());
    m_strategy->addCorrection(m_correction->getCorrection(thickness.getSteadyThickness()));
    m_strategy->limit();
    // A "SmoothingCount" below 1 keeps the newest pressure alone.
    const std::int32_t kept = m_baseConfig->smoothingCount < 1 ? 1 : m_baseConfig->smoothingCount;
    // The limited pressure goes in, not an average, so a value counts only while it is kept. With
    // a count of 3, the pressures 10000, 10300 and 10600 give 10300.
    m_history.push_back(m_strategy->getPressure());
    while (static_cast<std::int32_t>(m_history.size()) > kept) m_history.pop_front();
    // The 64-bit sum cannot overflow here, and the history holds at least the value just added, so
    // the division is never by zero.
    std::int64_t sum = 0;
    for (const std::int32_t pressure : m_history) sum += pressure;
    m_strategy->setPressure(static_cast<std::int32_t>(sum / static_cast<std::int64_t>(m_history.size())));
    result.setPressure(m_strategy->getPressure());
    traceStep();
    return true;
}

void CBasePressureSetting::traceStep()
{
    if (!isTraceStep()) return;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "    CBasePressureSetting:: nominal ",
              static_cast<double>(m_strategy->nominal) * 0.001, " N", " / calculated ",
              static_cast<double>(m_strategy->getPressure()) * 0.001, " N");
}

}  // namespace PCS
