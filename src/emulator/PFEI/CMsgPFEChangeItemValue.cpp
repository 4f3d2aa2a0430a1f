/*
 * Defines the message pool of CMsgPFEChangeItemValue with the argument 1000.
 */
#include "emulator/PFEI/CMsgPFEChangeItemValue.h"

namespace PFEI {

QEL_DEFINE_MESSAGE_POOL(CMsgPFEChangeItemValue, 1000);

}  // namespace PFEI
