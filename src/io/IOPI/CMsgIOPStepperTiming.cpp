/*
 * Holds the message's macro definition, kept to one translation unit.
 */
#include "io/IOPI/CMsgIOPStepperTiming.h"

namespace IOPI {

QEL_DEFINE_MESSAGE(CMsgIOPStepperTiming);

}  // namespace IOPI
