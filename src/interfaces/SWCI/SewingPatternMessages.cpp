/*
 * Supplies the definitions behind the two sewing-pattern message classes.
 */
#include "interfaces/SWCI/SewingPatternMessages.h"

namespace SWCI {

QEL_DEFINE_MESSAGE(CMsgSWCLoadNewCombination);
QEL_DEFINE_MESSAGE(CMsgSWCSelectPattern);

}  // namespace SWCI
