#include "emulator/PFE/CMsgPFETick.h"

namespace PFE {

QEL_DEFINE_MESSAGE_POOL(CMsgPFETick, 128);

}  // namespace PFE
