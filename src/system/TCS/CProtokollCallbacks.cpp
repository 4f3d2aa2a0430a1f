/*
 * Forwards notices from the two serial ports to the trace controller. Each callback loads the
 * atomic pointer once, so the null test and the call use the same controller; while none is set
 * the notice is dropped.
 */
#include "system/TCS/CProtokollCallbacks.h"

#include "system/TCS/CTraceController.h"

namespace TCS {

void CTraceCB::onConnectionFailed()
{
    if (CTraceController* controller = m_controller.load()) controller->onConnectionFailed();
}

void CMonitorCB::onConnectionFailed()
{
    if (CTraceController* controller = m_controller.load()) controller->onConnectionFailed();
}

void CMonitorCB::onReceived()
{
    if (CTraceController* controller = m_controller.load()) controller->onMonitorReceived();
}

void CMonitorCB::onSent()
{
    if (CTraceController* controller = m_controller.load()) controller->onMonitorSent();
}

}  // namespace TCS
