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

    // Stores the trace package's manager once and registers it with the system manager; a
    // second manager, a null one or one of another kind is a failed check. Defined by the
    // trace package, which implements the manager.
    static void setInstance(ITraceControlMgr* manager);
};

// The installed manager, or null; set by the trace package at start-up and shut-down.
ITraceControlMgr* getTraceControlMgr();
void setTraceControlMgr(ITraceControlMgr* manager);

}  // namespace TCSI
