/*
 * Defines the value-change message class together with its message pool.
 */
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"

namespace PFEI {

QEL_DEFINE_MESSAGE_POOL(CMsgPFEItemValueChanged, 50000);

}  // namespace PFEI
