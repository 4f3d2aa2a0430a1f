/*
 * Sorts each sample by shaft angle, feeds it to the elasticity measurement and lets the variant's
 * strategy derive the thicknesses. Window, measurement and strategy meet in calculate, the first
 * two reading the same base configuration. Outside both windows the strategy is not called, so the
 * result repeats its last thicknesses, marked as not valid. The strategy has to be set before
 * calculate, and start has to follow the loading of the configuration because it fixes the bounds
 * for accepted rises.
 */
#include "machine/PCS/CBaseFabricThickness.h"

#include <cmath>

#include "machine/PCS/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace PCS {

void CBaseFabricThickness::CBaseConfig::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "DefaultElasticity", defaultElasticity);
    SERI::stream(context, "ElastAverageCount", elastAverageCount);
    SERI::stream(context, "ElastAverageCountMinimal", elastAverageCountMinimal);
    SERI::stream(context, "FeeddogAngleDownBegin", feeddogAngleDownBegin);
    SERI::stream(context, "FeeddogAngleDownEnd", feeddogAngleDownEnd);
    SERI::stream(context, "FeeddogAngleUpBegin", feeddogAngleUpBegin);
    SERI::stream(context, "FeeddogAngleUpEnd", feeddogAngleUpEnd);
    // This key and the next are stored names, spelling included; a corrected spelling would no
    // longer match configurations written with the present one.
    SERI::stream(context, "FeedogTimeDownUnsteady", feedogTimeDownUnsteady);
    SERI::stream(context, "FeedoTimegUpUnsteady", feedoTimegUpUnsteady);
}

// Unwraps a window that runs through 0 degrees: the default down window from 275 to 90 gets the
// end 450, while the up window from 140 to 220 keeps 220. The ends are cached but the begins are
// computed on each check, so this has to run again whenever the angles change.
void CBaseFabricThickness::CFeedDogWindow::updateWindowEnds()
{
    m_downEnd = m_config->feeddogAngleDownEnd;
    if (m_config->feeddogAngleDownBegin > m_downEnd) m_downEnd += 360.0F;
    m_upEnd = m_config->feeddogAngleUpEnd;
    if (m_config->feeddogAngleUpBegin > m_upEnd) m_upEnd += 360.0F;
}

// The begin moves later with speed while the end stays. With the defaults, speed 1000 gives 275 +
// 1000 * 0.006 * 15 = 365; at 2000 it is 455, past the end at 450, and no angle lies in the down
// window any more.
float CBaseFabricThickness::CFeedDogWindow::downBegin(std::int32_t speed) const
{
    return m_config->feeddogAngleDownBegin + static_cast<float>(speed) * 0.006F * m_config->feedogTimeDownUnsteady;
}

float CBaseFabricThickness::CFeedDogWindow::upBegin(std::int32_t speed) const
{
    return m_config->feeddogAngleUpBegin + static_cast<float>(speed) * 0.006F * m_config->feedoTimegUpUnsteady;
}

// Expects an end already unwrapped by updateWindowEnds. For the window 275 to 450, an angle of 30
// counts as 390 and lies inside, while 100 counts as 460 and lies outside. Both limits belong to
// the window.
bool CBaseFabricThickness::CFeedDogWindow::isWithin(float angle, float begin, float end)
{
    const float unwrapped = begin > angle ? angle + 360.0F : angle;
    return begin <= unwrapped && unwrapped <= end;
}

bool CBaseFabricThickness::CFeedDogWindow::check(std::int32_t speed, float angle, bool speedFlag)
{
    m_inWindow = false;
    m_inUpWindow = false;
    // The speed flag forces the down window whatever the angle. The down window is also tested
    // first, so it wins where the two overlap.
    if (speedFlag || isWithin(angle, downBegin(speed), m_downEnd)) {
        m_inWindow = true;
    } else if (isWithin(angle, upBegin(speed), m_upEnd)) {
        m_inWindow = true;
        m_inUpWindow = true;
    }
    return m_inWindow;
}

// Drops a half-finished pair and the collected samples, but leaves the last elasticity until the
// next update. The default configuration gives bounds of -0.16 and 1.21 mm, the stroke widened by
// one encoder resolution on both sides. Before the first call both bounds are 99.9, which no rise
// can satisfy.
void CBaseFabricThickness::CFabElastCurrentMsrm::reset()
{
    m_downHeld = false;
    m_upHeld = false;
    m_samples.clear();
    const CSharedGeneralConfig& shared = m_config->shared();
    m_upperBound = shared.getFeedDogHub() + shared.getResolutionPosEncoder();
    m_lowerBound = -shared.getResolutionPosEncoder();
}

// Down samples overwrite each other until the pair is complete, whereas the first up sample is
// kept. The halves may come in either order: an up sample left over after a completed pair waits
// for the next down sample.
bool CBaseFabricThickness::CFabElastCurrentMsrm::addSample(float distance, bool inUpWindow)
{
    if (inUpWindow) {
        if (!m_upHeld) {
            m_upDistance = distance;
            m_upHeld = true;
        }
    } else {
        m_downDistance = distance;
        m_downHeld = true;
    }
    if (!m_downHeld || !m_upHeld) return false;
    const float rise = m_upDistance - m_downDistance;
    bool accepted = false;
    if (m_lowerBound < rise && rise < m_upperBound) {
        m_samples.push_back({m_downDistance, m_upDistance, rise});
        while (static_cast<std::int32_t>(m_samples.size()) > m_config->elastAverageCount) m_samples.pop_front();
        accepted = true;
    }
    // A rejected pair is discarded as well, so neither half is combined with a later sample.
    m_downHeld = false;
    m_upHeld = false;
    return accepted;
}

void CBaseFabricThickness::CFabElastCurrentMsrm::update()
{
    const float hub = m_config->shared().getFeedDogHub();
    const auto count = static_cast<std::int32_t>(m_samples.size());
    // The deviation needs two samples; a configured minimum below 2 still waits for them.
    if (count < m_config->elastAverageCountMinimal || count < 2) {
        // Until enough pairs exist, the relative deviation of 1 makes getRiseTolerance return the
        // whole stroke.
        m_elasticity = m_config->defaultElasticity;
        m_relativeDeviation = 1.0F;
        return;
    }
    float sum = 0.0F;
    for (const CElasticitySample& sample : m_samples) sum += sample.rise;
    m_meanRise = sum / static_cast<float>(count);
    float squares = 0.0F;
    for (const CElasticitySample& sample : m_samples) squares += (sample.rise - m_meanRise) * (sample.rise - m_meanRise);
    m_standardDeviation = std::sqrt(squares / static_cast<float>(count - 1));
    m_elasticity = 1.0F - m_meanRise / hub;
    m_relativeDeviation = m_standardDeviation / hub;
}

float CBaseFabricThickness::CFabElastCurrentMsrm::getExpectedRise() const
{
    // Accepted rises may lie slightly outside 0 to the stroke, so the share is clamped: a mean
    // rise of 1.2 at a stroke of 1.05 gives an elasticity below 0 and would otherwise expect more
    // than the stroke.
    float share = 1.0F - m_elasticity;
    if (share < 0.0F) share = 0.0F;
    if (share > 1.0F) share = 1.0F;
    return share * m_config->shared().getFeedDogHub();
}

float CBaseFabricThickness::CFabElastCurrentMsrm::getRiseTolerance() const
{
    return std::fabs(m_relativeDeviation) * m_config->shared().getFeedDogHub();
}

// Measurement and window keep plain pointers to the base configuration, so it is created first and
// released last.
CBaseFabricThickness::CBaseFabricThickness()
    : m_baseConfig(std::make_unique<CBaseConfig>(&getSharedConfig())),
      m_measurement(std::make_unique<CFabElastCurrentMsrm>(m_baseConfig.get())),
      m_window(std::make_unique<CFeedDogWindow>(m_baseConfig.get()))
{
    m_window->updateWindowEnds();
}

CBaseFabricThickness::~CBaseFabricThickness()
{
    m_measurement.reset();
    m_window.reset();
    m_baseConfig.reset();
}

void CBaseFabricThickness::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "SharedConfig", getSharedConfig());
    SERI::stream(context, "BaseConfig", *m_baseConfig);
    // Has to follow the base configuration, whose angles it uses; onConfigurationRead likewise
    // needs the shared one for its trace period.
    m_window->updateWindowEnds();
    if (m_strategyConfig != nullptr) SERI::stream(context, "Strategy", *m_strategyConfig);
    setConfigured(true);
    onConfigurationRead();
}

void CBaseFabricThickness::initialize(SYMI::CConfirmationTokenPtr token)
{
    IPCSFabricThickness::initialize(token);
    clearStepTimer();
}

bool CBaseFabricThickness::loadConfiguration()
{
    return loadSelf();
}

void CBaseFabricThickness::start()
{
    IPCSFabricThickness::start();
    clearStepTimer();
    restartTraceCountdown();
    m_measurement->reset();
}

bool CBaseFabricThickness::calculate(const PCSI::CFabricThicknessInput& input, PCSI::CFabricThicknessResult& result)
{
    m_strategy->valid = false;
    if (m_window->check(input.getSpeed(), input.getAngle(), input.getSpeedFlag())) {
        m_strategy->valid = true;
        const bool up = m_window->isInUpWindow();
        m_measurement->addSample(input.getDistance(), up);
        // Runs before the strategy so that onUpWindow already sees a pair completed by this very
        // sample.
        m_measurement->update();
        if (up) {
            m_strategy->onUpWindow(input.getSpeed(), input.getDistance(), *m_measurement);
        } else {
            m_strategy->onDownWindow(input.getSpeed(), input.getDistance(), input.getSpeedFlag());
        }
    }
    result.fill(input, m_strategy->steady, m_strategy->calculated, m_strategy->valid);
    traceThickness(input);
    return true;
}

void CBaseFabricThickness::traceThickness(const PCSI::CFabricThicknessInput& input)
{
    if (!isTraceStep()) return;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "CBaseFabricThickness(", getStrategyName(),
              ")::", " Distance:", input.getDistance(), " mm", " / Speed; Angle:", input.getSpeed(), "; ", input.getAngle(),
              " / calculated: ", m_strategy->calculated, " mm", " / steady: ", m_strategy->steady, " mm");
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "    - CFabElastCurrentMsrm:: Elasticity Abs",
              m_measurement->getElasticity(), "/ Standardabweichung: ", m_measurement->getRelativeDeviation());
}

}  // namespace PCS
