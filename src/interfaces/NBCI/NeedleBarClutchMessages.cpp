/*
 * Expands the messaging macros for the clutch messages; the basting magnet's uses the pool
 * variant.
 */
#include "interfaces/NBCI/NeedleBarClutchMessages.h"

namespace NBCI {

QEL_DEFINE_MESSAGE(CMsgNBCEnableDeclutch);
QEL_DEFINE_MESSAGE_POOL(CMsgNBCSetBastingMagnet, 16);
QEL_DEFINE_MESSAGE(CMsgNBCSetNeedleBarClutch);
QEL_DEFINE_MESSAGE(CMsgNBCStateChanged);
QEL_DEFINE_MESSAGE(CMsgNBCSkipStitch);

}  // namespace NBCI
