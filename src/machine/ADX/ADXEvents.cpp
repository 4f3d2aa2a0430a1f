/*
 * Defines one class pool for each event the data exchange service receives.
 */
#include "machine/ADX/ADXEvents.h"

namespace ADX {

QEL_DEFINE_POOL(evADXStart, 8);
QEL_DEFINE_POOL(evADXDataReceived, 8);
QEL_DEFINE_POOL(evADXCommandReceived, 8);
QEL_DEFINE_POOL(evADXCommandDone, 8);
QEL_DEFINE_POOL(evADXLinkLost, 8);

}  // namespace ADX
