/*
 * Defines the pools that the event header declares, one for each event type, so a type added there
 * needs its line here too. evIOPIOnInterrupt gets 64, the others 8.
 */
#include "io/IOPI/IOPIEvents.h"

namespace IOPI {

QEL_DEFINE_POOL(evIOPIOnStepperMotorInterrupt, 8);
QEL_DEFINE_POOL(evIOPINewOrder, 8);
QEL_DEFINE_POOL(evIOPIOrderSent, 8);
QEL_DEFINE_POOL(evIOPIBufferReleased, 8);
QEL_DEFINE_POOL(evIOPIConnected, 8);
QEL_DEFINE_POOL(evIOPIDisconnected, 8);
QEL_DEFINE_POOL(evIOPIReceived, 8);
QEL_DEFINE_POOL(evIOPIUARTReceived, 8);
QEL_DEFINE_POOL(evIOPIOnInterrupt, 64);
QEL_DEFINE_POOL(evIOPIUartDataSent, 8);
QEL_DEFINE_POOL(evIOPIUartDataReceived, 8);
QEL_DEFINE_POOL(evIOPITest123, 8);

}  // namespace IOPI
