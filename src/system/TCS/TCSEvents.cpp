/*
 * Defines the pools that the event structs declare; evTCSLogData and evTCSLogToFile declare none,
 * so they have no line here.
 */
#include "system/TCS/TCSEvents.h"

namespace TCS {

QEL_DEFINE_POOL(evTCSMonitorSent, 8);
QEL_DEFINE_POOL(evTCSConnectionFailed, 32);
QEL_DEFINE_POOL(evTCSMonitorReceived, 8);
QEL_DEFINE_POOL(evTCSAssertionFailed, 8);
QEL_DEFINE_POOL(evTCSDrain, 60);
QEL_DEFINE_POOL(evTCSLogSnapshot, 8);
QEL_DEFINE_POOL(evTCSInitLogToFileController, 8);

}  // namespace TCS
