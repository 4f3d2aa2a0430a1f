// The subsystem manager of the accessory link ("BCP", priority 13). Its create step makes the
// controller, the interpreter, the line on "uartPS2" and the logger on its thread; resolving
// relations switches the accessory's USB supply "doLomvaraUsbSupplyOn" on when the point
// exists (a power down switches it off again); the initialise step opens the line and starts
// it stopped; the start step runs the line unless the machine is in the run mode Service or
// ProductionTest, which later mode changes only note.
//
//     BCP::CBCPMGR::setInstance(new BCP::CBCPMGR);   // the program entry, first of all
#pragma once

#include "system/PDOI/IPowerDownCB.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace IOPI {
class IDigitalOutput;
}

namespace BCP {

class CBCPController;
class CBCPInterpreter;
class CBCPLogger;
class CBCPUART;

class CBCPMGR : public SYMI::ISubSystemMGR, public PDOI::IPowerDownCB {
public:
    static constexpr std::uint32_t defaultPriority = 13;
    static constexpr const char* supplyOutputName = "doLomvaraUsbSupplyOn";
    static constexpr const char* uartName = "uartPS2";

    CBCPMGR();
    // On the manager's thread (or after it ended).
    ~CBCPMGR() override;

    // Stores the manager once (a failed check for a second one or null) and registers it
    // with the system manager.
    static void setInstance(CBCPMGR* manager);
    // The manager, or null.
    static CBCPMGR* getInstance();

    std::string getName() const override { return "BCP"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doEnterService(SYMI::ESYMISubModes subMode, TokenPtr token) override;
    void doEnterProductionTest(SYMI::ESYMISubModes subMode, TokenPtr token) override;
    void onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;
    void doStart() override;
    using ISubSystemMGR::doPrepareModeChange;
    void doPrepareModeChange(TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;

    // The power-down callback: the supply goes off.
    std::uint32_t getPriority() override { return defaultPriority; }
    OXF::OMThread* getThread() override { return THMI::IThreadOwner::getThread(); }
    void onPowerDown() override;

    bool isServiceMode() const { return m_serviceMode; }
    // Null outside the create and terminate steps.
    CBCPController* getController() const { return m_controller; }
    CBCPInterpreter* getInterpreter() const { return m_interpreter; }
    CBCPLogger* getLogger() const { return m_logger; }
    CBCPUART* getUART() const { return m_uart; }
    // The supply output once switched on, else null.
    IOPI::IDigitalOutput* getSupplyOutput() const { return m_supplyOutput; }

private:
    void resolveSupplyOutput();
    void deleteObjects();

    bool m_serviceMode = false;
    CBCPController* m_controller = nullptr;
    CBCPInterpreter* m_interpreter = nullptr;
    CBCPLogger* m_logger = nullptr;
    CBCPUART* m_uart = nullptr;
    IOPI::IDigitalOutput* m_supplyOutput = nullptr;
    bool m_powerDownRegistered = false;
};

}  // namespace BCP
