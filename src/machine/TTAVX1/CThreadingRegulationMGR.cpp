/*
 * Creates, configures, starts and ends the parts of the thread tension in the subsystem's steps.
 * doCreateSubSystem has to run first, because the later steps use the handlers without a null
 * check. The calibration is optional: its pointer becomes null when its configuration fails, and
 * doStart then skips it.
 */
#include "machine/TTAVX1/CThreadingRegulationMGR.h"

#include "machine/TTAVX1/CDynamicThreadTension.h"
#include "machine/TTAVX1/CTTAHandler.h"
#include "machine/TTAVX1/CTensionCalibration.h"
#include "machine/TTAVX1/CThreadHandler.h"
#include "machine/TTAVX1/TraceChannel.h"

namespace TTAVX1 {

CThreadingRegulationMGR::CThreadingRegulationMGR()
{
    setSubSystemInfo("THR", 0, 0, 0);
}

CThreadingRegulationMGR::~CThreadingRegulationMGR()
{
    delete m_calibration;
    m_calibration = nullptr;
    deleteHandlers();
}

// The dynamic tension refers to the handler, so it goes (first) with it.
void CThreadingRegulationMGR::deleteHandlers()
{
    delete m_dynamic;
    m_dynamic = nullptr;
    // The set keeps a plain pointer to the callback, so it is taken out while both objects still
    // exist.
    if (m_handler != nullptr && m_threadHandler != nullptr) m_handler->getParameterSet().removeCallback(m_threadHandler);
    delete m_threadHandler;
    m_threadHandler = nullptr;
    delete m_handler;
    m_handler = nullptr;
}

void CThreadingRegulationMGR::doCreateSubSystem()
{
    m_handler = new CTTAHandler;
    // Takes a reference to the handler, which therefore has to be made before it.
    m_dynamic = new CDynamicThreadTension(*m_handler);
    m_threadHandler = new CThreadHandler;
    m_handler->getParameterSet().addCallback(m_threadHandler);
    m_calibration = new CTensionCalibration(getThread());
    m_calibration->create();
}

bool CThreadingRegulationMGR::doReadConfiguration()
{
    // Both results are stored before they are combined; calling within the && would skip the
    // second after a failure of the first. A failed calibration does not affect the return value.
    const bool handler = m_handler->readConfiguration();
    const bool dynamic = m_dynamic->activate();
    if (m_calibration != nullptr && !m_calibration->readConfiguration()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "No tension calibration: its configuration TensionCalibration could not be loaded");
        delete m_calibration;
        m_calibration = nullptr;
    }
    return handler && dynamic;
}

void CThreadingRegulationMGR::doCalibrate(TokenPtr token)
{
    m_handler->startCalibration(token);
    m_threadHandler->loadCurrentThread(token);
}

void CThreadingRegulationMGR::doStart()
{
    if (m_calibration != nullptr) m_calibration->start();
}

void CThreadingRegulationMGR::doTerminate()
{
    // The destructor calls this again, which is harmless because each pointer is set to null after
    // its delete.
    deleteHandlers();
}

}  // namespace TTAVX1
