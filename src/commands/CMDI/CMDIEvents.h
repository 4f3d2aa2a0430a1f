// The events of the command engine. The pooled ones come from pools of their own; the three
// completion events are reused members of each callback's notifier.
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace CMDI {

// Runs a started command on its session's thread; run is the start it belongs to.
struct evCMDIDoExecute : OXF::OMEventOf<7201> {
    QEL_DECLARE_POOL(evCMDIDoExecute);
    explicit evCMDIDoExecute(std::uint32_t run) : run(run) {}
    std::uint32_t run;
};

struct evCMDINotifySuccessful : OXF::OMEventOf<7202> {};
struct evCMDINotifyFailed : OXF::OMEventOf<7203> {};
// Carries the outcomes a callback's notifier took on the callback's own thread.
struct evCMDINotifyOnOwnThread : OXF::OMEventOf<7209> {};

struct evCMDIWaitForTimeout : OXF::OMEventOf<7204> {
    QEL_DECLARE_POOL(evCMDIWaitForTimeout);
    explicit evCMDIWaitForTimeout(std::int32_t milliseconds) : milliseconds(milliseconds) {}
    std::int32_t milliseconds;
};

struct evCMDICancelTimeout : OXF::OMEventOf<7205> {
    QEL_DECLARE_POOL(evCMDICancelTimeout);
};

struct evCMDITerminate : OXF::OMEventOf<7206> {
    QEL_DECLARE_POOL(evCMDITerminate);
};

struct evCMDISetSessionVariable : OXF::OMEventOf<7207> {
    QEL_DECLARE_POOL(evCMDISetSessionVariable);
    evCMDISetSessionVariable(std::string name, double value) : name(std::move(name)), value(value) {}
    std::string name;
    double value;
};

// Tells a lock item that it holds its lock.
struct evCMDILock : OXF::OMEventOf<7208> {
    QEL_DECLARE_POOL(evCMDILock);
};

}  // namespace CMDI
