// The subsystem manager of the trace package ("TCS"): it creates the trace controller on its
// own thread and installs it, so that trace lines of every package reach it; it connects the
// controller to protocol ids 80 (trace records) and 81 (monitor commands) of the serial
// protocol. When it is deleted it puts back the controller it replaced (the program entry's
// console stand-in, or none), waits until no thread is still using its own, and only then
// deletes it: managers that end later may go on tracing.
//
//     auto* tcs = new TCS::CTraceControlMGR;    // the program entry, in its place
//     tcs->registerWithThreadMgr();
//     TCSI::ITraceControlMgr::setInstance(tcs);
#pragma once

#include "framework/TCSI/ITraceControlMgr.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace TCS {

class CMonitorCB;
class CTraceCB;
class CTraceController;

class CTraceControlMGR : public TCSI::ITraceControlMgr, public SYMI::ISubSystemMGR {
public:
    static constexpr std::uint32_t defaultPriority = 26;
    // How long the destructor waits for threads still using the controller.
    static constexpr std::uint32_t uninstallWaitMs = 2000;

    CTraceControlMGR();
    ~CTraceControlMGR() override;

    // The installed manager, or null.
    static CTraceControlMGR* getInstance();

    std::string getName() const override { return "TCS"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override { return true; }
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr token) override;
    void doCalibrate(TokenPtr token) override;
    void doTerminate() override {}

    TCSI::ITraceController* getTraceController() override;

private:
    friend class TCSI::ITraceControlMgr;
    static void storeInstance(CTraceControlMGR* manager);

    CMonitorCB* m_monitorCB = nullptr;
    CTraceCB* m_traceCB = nullptr;
    CTraceController* m_controller = nullptr;
    // The controller installed before this one; it must outlive the manager.
    TCSI::ITraceController* m_replaced = nullptr;
};

}  // namespace TCS
