/*
 * Provides the QEL_DEFINE_MESSAGE counterpart to the QEL_MESSAGE in the class.
 */
#include "messaging/SPDS/CMsgSPDReceive.h"

namespace SPDS {

QEL_DEFINE_MESSAGE(CMsgSPDReceive);

}  // namespace SPDS
