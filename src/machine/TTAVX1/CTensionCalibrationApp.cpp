/*
 * Loads and checks the calibration's configuration and ties the regulator to the system's
 * sub-mode. A mode change either activates the regulator and subscribes to the measured tension,
 * or ends the run and unsubscribes. While active, each numeric reading goes straight to the
 * regulator. The application only borrows the regulator and the points, so the configuration must
 * outlive it.
 */
#include "machine/TTAVX1/CTensionCalibrationApp.h"

#include "machine/TTAVX1/CRegulation.h"
#include "machine/TTAVX1/Parameters.h"
#include "machine/TTAVX1/TraceChannel.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

CConfiguration::CConfiguration(OXF::OMThread* thread) : m_regulation(std::make_unique<CRegulation>(thread)) {}

CConfiguration::~CConfiguration() = default;

void CConfiguration::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Regulation", *m_regulation);
    SERI::stream(context, "CalibrationPoints", m_points);
}

std::string CConfiguration::checkContent()
{
    // The regulator's own error comes first; otherwise the first unusable point is reported. An
    // empty text means that the content is accepted.
    std::string problem = m_regulation->getConfigurationError();
    if (!problem.empty()) return problem;
    if (m_points.size() == 0) return "CalibrationPoints holds no point";
    for (std::int32_t i = 0; i < m_points.size(); ++i) {
        const CCalibrationPoint* point = m_points.at(i);
        if (!point->namesAreKnown()) {
            return "the point " + std::to_string(i) + " names an unknown parameter ('" + point->getParamStepsName() +
                   "', '" + point->getParamGramName() + "')";
        }
    }
    return {};
}

bool CConfiguration::load()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    // Cleared before anything can fail, so a failed load keeps no points or lines of an earlier
    // one. The collection itself stays in place, because the application holds a pointer to it.
    m_points.clear();
    m_regulation->getKpLines().clear();
    if (persistence == nullptr || !persistence->loadObject(*this)) return false;
    const std::string problem = checkContent();
    if (problem.empty()) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kClassName, " refused: ", problem);
    return false;
}

CTensionCalibrationApp::CTensionCalibrationApp(CRegulation* regulation, CCalibrationPointCollection* points)
    : m_points(points), m_regulation(regulation)
{
}

CTensionCalibrationApp::~CTensionCalibrationApp()
{
    // Stops the regulator and the readings even if the sub-mode was never left.
    m_regulation->deactivate();
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kMeasuredTension, false);
}

void CTensionCalibrationApp::prepare()
{
    m_regulation->createAverageFilter();
}

void CTensionCalibrationApp::receive(const MACI::CMsgMACSystemModeChanged&)
{
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    // The modes are read from the message class's current state, not from the message received. A
    // further change that still shows the calibration sub-mode runs the activation again.
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    if (subMode == kCalibrateThreadTension) {
        m_regulatorActive = true;
        m_regulation->activate();
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kMeasuredTension, true);
        m_pointsSet = true;
        m_regulation->setCalibrationPoints(m_points);
    } else {
        leave();
    }
}

// A run under way ends as interrupted: leaving the sub-mode first, the stop finds no run to
// end as a success.
void CTensionCalibrationApp::leave()
{
    m_pointsSet = false;
    m_regulation->leaveSubMode();
    m_regulation->stop();
    m_regulatorActive = false;
    m_regulation->deactivate();
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kMeasuredTension, false);
}

void CTensionCalibrationApp::receive(const PARI::CMsgPARChangeParameter& request)
{
    // Readings count only between entering and leaving the sub-mode; a request without a number is
    // dropped.
    if (!m_regulatorActive || !m_pointsSet) return;
    const auto value = numberOf(request.getParameter().get());
    if (value) m_regulation->onMeasuredValue(*value);
}

}  // namespace TTAVX1
