/*
 * Supplies the pool definition that each event declared with QEL_DECLARE_POOL needs; an event
 * without that declaration has no entry here.
 */
#include "machine/MAC/MACEvents.h"

namespace MAC {

QEL_DEFINE_POOL(evMACDeInit, 8);
QEL_DEFINE_POOL(evMACEnterPreviousRunMode, 8);
QEL_DEFINE_POOL(evMACProductionTest, 8);
QEL_DEFINE_POOL(evMACVirtualFunctionCalled, 8);
QEL_DEFINE_POOL(evMACMotorStart, 8);
QEL_DEFINE_POOL(evMACMotorStop, 8);
QEL_DEFINE_POOL(evMACAutomaticUpdate, 8);
QEL_DEFINE_POOL(evMACRestrictionNotSet, 8);
QEL_DEFINE_POOL(evMACPowerDown, 8);

}  // namespace MAC
