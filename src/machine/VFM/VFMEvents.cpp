/*
 * Defines the pools that the two event structs declare.
 */
#include "machine/VFM/VFMEvents.h"

namespace VFM {

QEL_DEFINE_POOL(VFMevTerminate, 8);
QEL_DEFINE_POOL(VFMevAudioFeedback, 32);

}  // namespace VFM
