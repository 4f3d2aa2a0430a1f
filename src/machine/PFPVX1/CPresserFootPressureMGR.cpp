/*
 * Passes the steps of the subsystem's life on to one CPresserFootPressure. doCreateSubSystem() has
 * to run first, because the configuration, start and calibration steps use the pointer it sets.
 */
#include "machine/PFPVX1/CPresserFootPressureMGR.h"

#include "machine/PFPVX1/CPresserFootPressure.h"

namespace PFPVX1 {

CPresserFootPressureMGR::CPresserFootPressureMGR()
{
    setSubSystemInfo("PFPVX1", 0, 0, 0);
}

CPresserFootPressureMGR::~CPresserFootPressureMGR()
{
    // After an earlier doTerminate() the pointer is already empty, and this call does nothing
    // more.
    doTerminate();
}

void CPresserFootPressureMGR::doCreateSubSystem()
{
    m_pressure = std::make_unique<CPresserFootPressure>(getThread());
}

bool CPresserFootPressureMGR::doResolveRelations()
{
    return m_pressure->resolveRelations();
}

bool CPresserFootPressureMGR::doReadConfiguration()
{
    return m_pressure->readConfiguration();
}

void CPresserFootPressureMGR::doInitialize(TokenPtr token)
{
    m_pressure->initialize(token);
}

void CPresserFootPressureMGR::doCalibrate(TokenPtr token)
{
    m_pressure->calibrate(token);
}

void CPresserFootPressureMGR::doPrepareTerminate(TokenPtr token)
{
    m_pressure->prepareTerminate(token);
}

void CPresserFootPressureMGR::doTerminate()
{
    m_pressure.reset();
}

}  // namespace PFPVX1
