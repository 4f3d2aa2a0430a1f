/*
 * Keeps the one manual speed sensor and passes the subsystem steps on to it. The create step must
 * come first: resolving relations, reading the configuration and initialising use the sensor
 * without a null check, while start and prepare-terminate accept its absence.
 */
#include "machine/MSS/CManualSpeedSensorMGR.h"

#include "machine/MSS/CManualSpeedSensor.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace MSSKZ2 {

namespace {
constinit SYMI::CSubSystemInstance<CManualSpeedSensorMGR> s_instance;
}

CManualSpeedSensorMGR::CManualSpeedSensorMGR() = default;

CManualSpeedSensorMGR::~CManualSpeedSensorMGR()
{
    // Inside a destructor this runs this class's own version; after an earlier doTerminate() the
    // reset has nothing left to delete.
    doTerminate();
    s_instance.clear(this);
}

void CManualSpeedSensorMGR::setInstance(CManualSpeedSensorMGR* manager)
{
    s_instance.set(manager);
}

CManualSpeedSensorMGR* CManualSpeedSensorMGR::getInstance()
{
    return s_instance.get();
}

void CManualSpeedSensorMGR::doCreateSubSystem()
{
    m_sensor = std::make_unique<CManualSpeedSensor>(getThread());
}

bool CManualSpeedSensorMGR::doResolveRelations()
{
    return m_sensor->createComponents();
}

bool CManualSpeedSensorMGR::doReadConfiguration()
{
    return m_sensor->readConfiguration();
}

void CManualSpeedSensorMGR::doInitialize(TokenPtr token)
{
    m_sensor->initialize(token);
}

void CManualSpeedSensorMGR::doStart()
{
    if (m_sensor) m_sensor->start();
}

// The pollers end here, while the step's token can wait for them.
void CManualSpeedSensorMGR::doPrepareTerminate(TokenPtr token)
{
    if (m_sensor) m_sensor->deInit(token);
}

void CManualSpeedSensorMGR::doTerminate()
{
    m_sensor.reset();
}

}  // namespace MSSKZ2
