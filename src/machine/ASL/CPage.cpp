#include "machine/ASL/CPage.h"

namespace ASL {

QEL_DEFINE_POOL(CPage, 64);

}  // namespace ASL
