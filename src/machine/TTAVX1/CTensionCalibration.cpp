/*
 * Owns the calibration's configuration and application and passes the manager's calls on to them.
 * create must come first: until then readConfiguration returns false and start does nothing.
 */
#include "machine/TTAVX1/CTensionCalibration.h"

#include "machine/TTAVX1/CRegulation.h"
#include "machine/TTAVX1/CTensionCalibrationApp.h"

namespace TTAVX1 {

CTensionCalibration::CTensionCalibration(OXF::OMThread* thread) : m_thread(thread) {}

CTensionCalibration::~CTensionCalibration()
{
    // The application's destructor still calls the regulator that the configuration owns, so the
    // application has to go first.
    m_application.reset();
    m_configuration.reset();
}

void CTensionCalibration::create()
{
    m_configuration = std::make_unique<CConfiguration>(m_thread);
    m_application = std::make_unique<CTensionCalibrationApp>(m_configuration->getRegulation(),
                                                              m_configuration->getCalibrationPoints());
}

bool CTensionCalibration::readConfiguration()
{
    return m_configuration != nullptr && m_configuration->load();
}

void CTensionCalibration::start()
{
    if (m_application) m_application->prepare();
}

}  // namespace TTAVX1
