// The events of the system manager and its subsystem runners. They come from the general heap.
// A done or fatal-error report names the runner it comes from (null when it comes from
// elsewhere), so that the system manager can tell a late report of an abandoned step from the
// report it waits for.
#pragma once

#include "framework/OXF/OMEvent.h"
#include "system/SYMI/RunModes.h"

namespace SYMI {
class IChangeRunModeCB;
class ISubSystemMGR;
}  // namespace SYMI

namespace SYM {

class CSubSystemRunner;

struct evSYMDone : OXF::OMEventOf<2601> {
    explicit evSYMDone(const CSubSystemRunner* runner = nullptr) : runner(runner) {}
    const CSubSystemRunner* runner;
};

struct evSYMFatalError : OXF::OMEventOf<2602> {
    explicit evSYMFatalError(const CSubSystemRunner* runner = nullptr) : runner(runner) {}
    const CSubSystemRunner* runner;
};

struct evSYMRegisterSubSystem : OXF::OMEventOf<2603> {
    explicit evSYMRegisterSubSystem(SYMI::ISubSystemMGR* owner) : owner(owner) {}
    SYMI::ISubSystemMGR* owner;
};

struct evSYMResolveRelation : OXF::OMEventOf<2604> {
    explicit evSYMResolveRelation(SYMI::ISubSystemMGR* owner) : owner(owner) {}
    SYMI::ISubSystemMGR* owner;
};

struct evSYMChangeRunMode : OXF::OMEventOf<2605> {
    evSYMChangeRunMode(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, SYMI::IChangeRunModeCB* master)
        : runMode(runMode), subMode(subMode), master(master)
    {
    }
    SYMI::ERunModes runMode;
    SYMI::ESYMISubModes subMode;
    SYMI::IChangeRunModeCB* master;
};

struct evSYMTerminate : OXF::OMEventOf<2606> {};

struct evSYMEnterRunMode : OXF::OMEventOf<2607> {
    evSYMEnterRunMode(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode) : runMode(runMode), subMode(subMode) {}
    SYMI::ERunModes runMode;
    SYMI::ESYMISubModes subMode;
};

struct evSYMNextStep : OXF::OMEventOf<2608> {};

struct evSYMRegisterModeMaster : OXF::OMEventOf<2609> {
    explicit evSYMRegisterModeMaster(SYMI::IChangeRunModeCB* master) : master(master) {}
    SYMI::IChangeRunModeCB* master;
};

struct evSYMSubSystemsRegistered : OXF::OMEventOf<2610> {};

struct evSYMPrepareModeChange : OXF::OMEventOf<2611> {
    evSYMPrepareModeChange(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode) : runMode(runMode), subMode(subMode) {}
    SYMI::ERunModes runMode;
    SYMI::ESYMISubModes subMode;
};

struct evSYMSystemCalibrated : OXF::OMEventOf<2612> {};

struct evSYMSystemInitialized : OXF::OMEventOf<2613> {};

}  // namespace SYM
