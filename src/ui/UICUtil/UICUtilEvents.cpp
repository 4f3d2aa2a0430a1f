/*
 * Holds the pool definition that the event's declaration in the header needs.
 */
#include "ui/UICUtil/UICUtilEvents.h"

namespace UICUtil {

QEL_DEFINE_POOL(evUICUtilMIEValueChanged, 30);

}  // namespace UICUtil
