#include "machine/TTAVX1/CThreadingRegulationMGR.h"

#include "machine/TTAVX1/CDynamicThreadTension.h"
#include "machine/TTAVX1/CTTAHandler.h"

namespace TTAVX1 {

CThreadingRegulationMGR::CThreadingRegulationMGR()
{
    setSubSystemInfo("THR", 0, 0, 0);
}

CThreadingRegulationMGR::~CThreadingRegulationMGR()
{
    deleteMembers();
}

void CThreadingRegulationMGR::deleteMembers()
{
    delete m_dynamic;
    m_dynamic = nullptr;
    delete m_handler;
    m_handler = nullptr;
}

void CThreadingRegulationMGR::doCreateSubSystem()
{
    m_handler = new CTTAHandler;
    m_dynamic = new CDynamicThreadTension(*m_handler);
}

bool CThreadingRegulationMGR::doReadConfiguration()
{
    const bool handler = m_handler->readConfiguration();
    const bool dynamic = m_dynamic->activate();
    return handler && dynamic;
}

void CThreadingRegulationMGR::doCalibrate(TokenPtr token)
{
    m_handler->startCalibration(token);
}

void CThreadingRegulationMGR::doTerminate()
{
    deleteMembers();
}

}  // namespace TTAVX1
