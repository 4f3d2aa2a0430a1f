// The trace control manager as the packages see it: the owner of the trace controller.
// The trace package installs it at start-up; everyone else reaches it through
// TCSI::getTraceControlMgr.
#pragma once

namespace TCSI {

class ITraceController;

class ITraceControlMgr {
public:
    virtual ~ITraceControlMgr();
    // The installed trace controller, or null.
    virtual ITraceController* getTraceController();
};

// The installed manager, or null; set by the trace package at start-up and shut-down.
ITraceControlMgr* getTraceControlMgr();
void setTraceControlMgr(ITraceControlMgr* manager);

}  // namespace TCSI
