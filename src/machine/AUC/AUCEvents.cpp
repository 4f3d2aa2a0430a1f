/*
 * Gives each event class the pool its header declares, one line per class, so an event class added
 * there needs its line here too. Each pool counts its own blocks, and one kind of event cannot use
 * up another's.
 */
#include "machine/AUC/AUCEvents.h"

namespace AUC {

QEL_DEFINE_POOL(evAUCStartMode, 8);
QEL_DEFINE_POOL(evAUCDeviceNotificationReiveDevice, 8);
QEL_DEFINE_POOL(evAUCLogicDeviceReceiveFolder, 8);
QEL_DEFINE_POOL(evAUCGetNextChild, 8);
QEL_DEFINE_POOL(evAUCLogicDeviceReceiveWriter, 8);
QEL_DEFINE_POOL(evAUCLogicDeviceReceiveReader, 8);
QEL_DEFINE_POOL(evAUCPrepareModeChange, 8);
QEL_DEFINE_POOL(evAUCLogicDeviceReceiveEntry, 8);
QEL_DEFINE_POOL(evAUCTaskSucceeded, 8);
QEL_DEFINE_POOL(evAUCGetPreferredMode, 8);
QEL_DEFINE_POOL(evAUCTaskStart, 8);
QEL_DEFINE_POOL(evAUCTaskFailed, 8);
QEL_DEFINE_POOL(evAUCEnterMode, 8);
QEL_DEFINE_POOL(evAUCRestartSystem, 8);
QEL_DEFINE_POOL(evAUCVisitEntry, 8);
QEL_DEFINE_POOL(evAUCConfigurationStored, 8);

}  // namespace AUC
