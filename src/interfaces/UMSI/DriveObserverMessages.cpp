/*
 * Defines the messages that switch the drive's hammer mode and over-current observation.
 */
#include "interfaces/UMSI/DriveObserverMessages.h"

namespace UMSI {

QEL_DEFINE_MESSAGE(CMsgUMSHammerForbid);
QEL_DEFINE_MESSAGE(CMsgUMSOverCurrentControl);

}  // namespace UMSI
