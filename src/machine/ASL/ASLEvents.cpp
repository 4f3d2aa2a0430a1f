/*
 * Gives each event class of the stitch regulation its own block pool, so that one kind of event
 * piling up in a queue does not use up the blocks of another. The number is how many events of
 * that class can exist at once, counting those posted and not yet consumed. A new event class
 * needs a line here, at the place its id gives it.
 */
#include "machine/ASL/ASLEvents.h"

namespace ASL {

// In id order, which is the order the pools are made in.
QEL_DEFINE_POOL(evASLStartSewing, 8);
QEL_DEFINE_POOL(evASLStopSewing, 8);
// This event and the next are kept after consumption, so each holds one block for as long as its
// owner keeps it, however often it is posted.
QEL_DEFINE_POOL(evASLOnStreamReceived, 8);
QEL_DEFINE_POOL(evASLOnStreamSent, 8);
QEL_DEFINE_POOL(evASLRead, 8);
QEL_DEFINE_POOL(evASLWrite, 8);
QEL_DEFINE_POOL(evASLOnCommandExecuted, 8);
QEL_DEFINE_POOL(evASLExecuteCommand, 8);
QEL_DEFINE_POOL(evASLAddToCmdList, 8);
// Every statechart of the package takes one at once at the end: room for them all.
QEL_DEFINE_POOL(evASLDoPrepareTerminate, 32);
QEL_DEFINE_POOL(evASLCommandDone, 8);
QEL_DEFINE_POOL(evASLCommandFailed, 8);
QEL_DEFINE_POOL(evASLModeIs, 8);
QEL_DEFINE_POOL(evASLCommandTimeout, 8);
QEL_DEFINE_POOL(evASLApplicationStarted, 8);
QEL_DEFINE_POOL(evASLOnRunToPositionDone, 8);
QEL_DEFINE_POOL(evASLFabricNotMoved, 8);
QEL_DEFINE_POOL(evASLTestKmtSensor, 8);
QEL_DEFINE_POOL(evASLDoPrepareModeChange, 8);
QEL_DEFINE_POOL(evASLResolutionIs, 8);
QEL_DEFINE_POOL(evASLxyDataIs, 8);
QEL_DEFINE_POOL(evASLDoStopTestKmtSensor, 8);
QEL_DEFINE_POOL(evASLOnCommandTimeout, 8);
QEL_DEFINE_POOL(evASLOnCommandFailed, 8);
QEL_DEFINE_POOL(evASLLedIsOn, 8);
QEL_DEFINE_POOL(evASLDownloadIsNecessary, 8);
QEL_DEFINE_POOL(evASLDoStart, 8);
QEL_DEFINE_POOL(evASLdoStartDownload, 8);
QEL_DEFINE_POOL(evASLStartKMTTest, 8);
QEL_DEFINE_POOL(evASLDoEnterStitchRegulatorMode, 8);
QEL_DEFINE_POOL(evASLMainDriveBlocked, 8);
QEL_DEFINE_POOL(evASLStreamErrorOccurred, 16);
QEL_DEFINE_POOL(evASLResetUartDevice, 8);
QEL_DEFINE_POOL(evASLGetMode, 8);
QEL_DEFINE_POOL(evASLSetSecuringStitches, 8);
QEL_DEFINE_POOL(evASLTimeElapsed, 8);
QEL_DEFINE_POOL(evASLOnCommandCancelled, 8);
QEL_DEFINE_POOL(evASLCheckResult, 8);
QEL_DEFINE_POOL(evASLDownloadFailed, 8);
QEL_DEFINE_POOL(evASLSystemModeChanged, 8);
QEL_DEFINE_POOL(evASLDoCalibrate, 8);
QEL_DEFINE_POOL(evASLDoStop, 8);
QEL_DEFINE_POOL(evASLKMT2Uart, 8);

}  // namespace ASL
