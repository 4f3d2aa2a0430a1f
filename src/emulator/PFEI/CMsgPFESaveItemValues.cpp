/*
 * Defines the field-less save request, here without a message pool.
 */
#include "emulator/PFEI/CMsgPFESaveItemValues.h"

namespace PFEI {

QEL_DEFINE_MESSAGE(CMsgPFESaveItemValues);

}  // namespace PFEI
