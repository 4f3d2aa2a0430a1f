// The state objects of CASL, shared by the files of its regions.
#pragma once

#include "framework/OXF/OMStateTree.h"
#include "machine/ASL/CASL.h"

namespace ASL {

// Gives the generic state tree the nesting of CASL. The hierarchy is the one in CChart::states,
// with the same states in the same order, but each row here carries a third value. A state added
// to one list and not to the other would leave the two descriptions of the chart in disagreement.
struct CASL::CStates : OXF::TStateTree<CASL> {
    // A row holds the state, its parent and a flag that is true exactly for the states named as a
    // parent further down; kRoot has -1 because nothing encloses it. So kSewingWithKmt is true,
    // while its children kRunning and kStopping are false. Giving a leaf such as kIdle a child
    // means turning its flag to true as well, and the new row belongs below its parent, as in the
    // rest of the list.
    explicit CStates(CASL& o)
        : TStateTree(o, {{kRoot, -1, true},
                         {kWaitStart, kRoot, false},
                         {kWorking, kRoot, true},
                         {kCheckAvailability, kWorking, true},
                         {kApplicationIsNotStarted, kCheckAvailability, false},
                         {kCheckAction, kCheckAvailability, false},
                         {kApplicationIsStarted, kCheckAvailability, true},
                         {kApplicationIsStartedIdle, kApplicationIsStarted, false},
                         {kCheckingAvailability, kApplicationIsStarted, false},
                         {kKmtSewingRequested, kApplicationIsStarted, false},
                         {kDoStartSensorTest, kApplicationIsStarted, false},
                         {kStartedDoStartKmtSewing, kApplicationIsStarted, false},
                         {kDoStartKmtSewing, kApplicationIsStarted, false},
                         {kDoCheckAvailability, kApplicationIsStarted, false},
                         {kDoCheckAvailability2, kApplicationIsStarted, false},
                         {kDoCheckAvailability3, kApplicationIsStarted, false},
                         {kDoCheckAvailability4, kApplicationIsStarted, false},
                         {kDoCheckAvailability5, kApplicationIsStarted, false},
                         {kDoCheckAvailability6, kApplicationIsStarted, false},
                         {kInitializing, kWorking, true},
                         {kGettingInfo, kInitializing, false},
                         {kSewingWithKmt, kWorking, true},
                         {kRunning, kSewingWithKmt, false},
                         {kStopping, kSewingWithKmt, false},
                         {kTestingKMTSensor, kWorking, true},
                         {kTestingKMTSensorRunning, kTestingKMTSensor, false},
                         {kTestingKMTSensorStopping, kTestingKMTSensor, false},
                         {kUpdatMode, kWorking, true},
                         {kState188, kUpdatMode, false},
                         {kState187, kUpdatMode, false},
                         {kInit, kUpdatMode, false},
                         {kIdle, kUpdatMode, false},
                         {kDownloadingUpdateKMTSoftware, kUpdatMode, false},
                         {kStartMode, kWorking, false},
                         {kStartMode2, kWorking, false},
                         {kTerminationPrepared, kRoot, false}})
    {
    }
};

}  // namespace ASL
