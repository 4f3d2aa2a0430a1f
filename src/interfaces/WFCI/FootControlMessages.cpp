/*
 * Holds the out-of-class definitions of the four messages for pairing a foot control.
 */
#include "interfaces/WFCI/FootControlMessages.h"

namespace WFCI {

QEL_DEFINE_MESSAGE(CMsgWFCNewFootControlDetected);
QEL_DEFINE_MESSAGE(CMsgWFCAcceptNewFootControl);
QEL_DEFINE_MESSAGE(CMsgWFCNewFootControlPedalPressed);
QEL_DEFINE_MESSAGE(CMsgWFCRejectAllFeetControls);

}  // namespace WFCI
