/*
 * Holds the message's macro definition, kept to one translation unit.
 */
#include "io/IOPI/CMsgIOPBobbinRecognition.h"

namespace IOPI {

QEL_DEFINE_MESSAGE(CMsgIOPBobbinRecognition);

}  // namespace IOPI
