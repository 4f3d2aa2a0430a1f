/*
 * Computes the stepper position that brings the spring's force on the fabric to the required
 * pressure. Each step models the present force from thickness and stepper position, derives the
 * required one, and turns the difference into a distance that the variant's strategy converts into
 * a correction. When the controller may not act, the correction is 0 and the position passes
 * through unchanged. The strategy has to be set before initialize, which already resets it.
 */
#include "machine/PCS/CBasePressureController.h"

#include <string>

#include "framework/TCSI/Assertion.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "machine/PCS/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace PCS {

struct CBasePressureController::CObservables {
    explicit CObservables(const std::string& name)
        : pressureOnFabric(name + "_PressureOnFabric[N]: ", traceChannel(), 0.0F),
          pressureRequired(name + "_PressureRequired[N]: ", traceChannel(), 0.0F),
          deviationDistance(name + "_DeviationDistance[mm]: ", traceChannel(), 0.0F),
          distanceCorrection(name + "_DistanceCorrection[mm]: ", traceChannel(), 0.0F),
          deviationPressure(name + "_DeviationPressure[N]: ", traceChannel(), 0.0F)
    {
    }
    TCSI::CObservableFloat pressureOnFabric;
    TCSI::CObservableFloat pressureRequired;
    TCSI::CObservableFloat deviationDistance;
    TCSI::CObservableFloat distanceCorrection;
    TCSI::CObservableFloat deviationPressure;
};

void CBasePressureController::CBaseConfig::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "DefActuatorLimit", defActuatorLimit);
    SERI::stream(context, "ControlFactor", controlFactor);
    SERI::stream(context, "MinPressureOffset", minPressureOffset);
    SERI::stream(context, "MinPressureFactor", minPressureFactor);
}

CBasePressureController::CBasePressureController() : m_baseConfig(std::make_unique<CBaseConfig>(&getSharedConfig())) {}

CBasePressureController::~CBasePressureController()
{
    m_windowObserver.reset();
    m_baseConfig.reset();
    m_observables.reset();
}

void CBasePressureController::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "SharedConfig", getSharedConfig());
    SERI::stream(context, "BaseConfig", *m_baseConfig);
    if (m_strategyConfig != nullptr) SERI::stream(context, "Strategy", *m_strategyConfig);
    setConfigured(true);
    onConfigurationRead();
}

// Also creates the window observer; until then mayAct can only be true through the drive state.
void CBasePressureController::initialize(SYMI::CConfirmationTokenPtr token)
{
    IPCSPressureController::initialize(token);
    clearStepTimer();
    m_strategy->reset();
    m_windowObserver = std::make_unique<CWindowObserver>();
}

bool CBasePressureController::loadConfiguration()
{
    return loadSelf();
}

void CBasePressureController::start()
{
    IPCSPressureController::start();
    // The first acting step after a start thus gets an elapsed time of 0, matching the strategy
    // that is reset below.
    clearStepTimer();
    restartTraceCountdown();
    m_strategy->reset();
}

// Linear spring: the compression is the thickness plus the offset, which calculate passes as the
// negated stepper position. With the defaults, a thickness of 3 mm at position 1 compresses by 2
// mm and gives 3.0 + 0.635 * 2 = 4.27 N.
float CBasePressureController::getPressureOnFabric(float thickness, float compressionOffset) const
{
    const CSharedGeneralConfig& shared = getSharedConfig();
    return shared.getSpringMinPressure() + shared.getSpringRate() * (compressionOffset + thickness);
}

// Drive state 0 permits a correction at any time; in other states the window observer has to exist
// and report its window.
bool CBasePressureController::mayAct() const
{
    if (UMSI::CMsgUMSDriveState::getLastState() == 0) return true;
    return m_windowObserver != nullptr && m_windowObserver->isInWindow();
}

bool CBasePressureController::calculate(const PCSI::CPressureControllerInput& input, PCSI::CPressureControllerResult& result)
{
    QEL_ASSERT(isInitialized() && isConfigured() && isStarted());
    const PCSI::CFabricThicknessResult& thickness = input.getFabricThicknessResult();
    float correction = 0.0F;
    if (!thickness.getStepperFlag() && mayAct()) {
        // Taken only on acting steps, so after a pause the strategy gets the whole time since the
        // last acting step.
        m_elapsedUs = takeElapsedUs(thickness.getTimeStamp());
        const float rate = getSharedConfig().getSpringRate();
        m_pressureOnFabric = getPressureOnFabric(thickness.getThickness(), -1.0F * thickness.getStepperPosition());
        float required = static_cast<float>(input.getPressure()) / 1000.0F;
        // A control factor of 1 removes this share and 0 adds it in full. An input of 5000 mN with
        // 2 mm steady thickness and a factor of 0.5 requires 5.0 + 0.635 * 2 * 0.5 = 5.635 N.
        required += rate * thickness.getSteadyThickness() * (1.0F - m_baseConfig->controlFactor);
        const float minimum = thickness.getSteadyThickness() * m_baseConfig->minPressureFactor + m_baseConfig->minPressureOffset;
        // The minimum, which depends on the steady thickness, is a floor: it can raise the
        // required pressure but not lower it.
        if (minimum > required) required = minimum;
        m_requiredPressure = required;
        m_deviationPressure = m_requiredPressure - m_pressureOnFabric;
        // Dividing N by N/mm gives the missing compression, so the rate must not be 0. From 4.27 N
        // to 5.635 N, 1.365 N are missing, which is about 2.15 mm.
        m_deviationDistance = m_deviationPressure / rate;
        correction = m_strategy->control(m_deviationDistance, m_elapsedUs);
    }
    // The sign flips because a lower position compresses the spring more. Applying the full 2.15
    // mm at position 1 leads to -1.15, a compression of 4.15 mm and the required 5.635 N.
    result.setStepperPosition(thickness.getStepperPosition() + (-1.0F) * correction);
    m_distanceCorrection = correction;
    // Called last so that the trace shows this step's correction; on a step without action the
    // pressures and deviations are still those of the last acting step.
    traceStep();
    return true;
}

void CBasePressureController::traceStep()
{
    if (!isTraceStep()) return;
    // Created at the first traced step, since the name comes from a virtual method whose override
    // is not yet reachable in the base constructor.
    if (!m_observables) m_observables = std::make_unique<CObservables>(getStrategyName());
    m_observables->pressureOnFabric.set(m_pressureOnFabric);
    m_observables->pressureRequired.set(m_requiredPressure);
    m_observables->deviationDistance.set(m_deviationDistance);
    m_observables->distanceCorrection.set(m_distanceCorrection);
    m_observables->deviationPressure.set(m_deviationPressure);
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "    CBasePressureController:: on Fabric ",
              m_pressureOnFabric, " N", " / required ", m_requiredPressure, " N", " / deviation dist ", m_deviationDistance,
              " mm", " / dist correction ", m_distanceCorrection, " mm", " / elapsed ",
              static_cast<double>(m_elapsedUs) / 1000.0, " ms");
}

}  // namespace PCS
