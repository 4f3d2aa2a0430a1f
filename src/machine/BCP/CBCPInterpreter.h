// The machine's side of the accessory link (address 0): every package addressed to it goes to
// a new handler of its protocol (0 CMP, 1 SP); a package of any other protocol is answered with
// the error package AA 20 00 01 00 00 <source> 12. When the link reports an application
// connected, the interpreter runs that application's script "<name>scripts.zip|enter.xml"
// and aborts it (through "$abort") when the application goes. When the machine enters the
// sub-mode ThreadRegulator, both threads are reported inserted.
//
// Its receivers run on the thread that builds it, the accessory link's; every application
// script is a reactive object there:
//
//   idle ──evBCPStart──▶ started (runs the script) ──evBCPStop──▶ stopping (aborts it)
//   started, stopping ──evBCPScriptTerminated──▶ idle
//   stopping ──evBCPStart──▶ restartPending ──evBCPScriptTerminated──▶ started
//                                            ──evBCPStop──▶ idle
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CMDI/CCmdExecuter.h"
#include "framework/OXF/OMTableReactive.h"
#include "interfaces/BCPI/AccessoryLinkMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

namespace BCP {

class CBCPInterpreter : public BCPI::CMsgBCPPackage::CMsgBCPPackageReceiver,
                        public BCPI::CMsgBCPPackage::CMsgBCPPackageSender,
                        public BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedReceiver,
                        public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver,
                        public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender {
public:
    class CAppScript : public OXF::OMTableReactive<CAppScript>,
                       public UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender,
                       public CMDI::CCmdExecuter::ICmdExecuterCB {
    public:
        enum State { ROOT, idle, started, stopping, restartPending, stateCount };

        // Starts its statechart at once: a new object is in idle.
        CAppScript(std::string applicationName, OXF::OMThread* thread);
        // The executer, when one still runs, is left to its thread's end.
        ~CAppScript() override;

        // Queue evBCPStart and evBCPStop.
        void start();
        void stop();

        void onExecuterFailed() override { scriptEnded(false); }
        void onExecuterSuccessful() override { scriptEnded(true); }

        const std::string& getApplicationName() const { return m_applicationName; }
        // "<name>scripts.zip|enter.xml".
        std::string getScriptPath() const;
        bool isRunning() const { return m_executer != nullptr; }

    private:
        struct CChart;

        // The statechart's entry actions.
        void runScript();
        void abortScript();
        void tracePendingRestart();
        void scriptEnded(bool successful);
        void postTerminated();

        std::string m_applicationName;
        CMDI::CCmdExecuter* m_executer = nullptr;
    };

    static constexpr std::int32_t threadRegulatorSubMode = 145;
    static constexpr std::int32_t upperThreadInserted = 34;
    static constexpr std::int32_t lowerThreadInserted = 36;

    // The thread of the application scripts (the link's).
    explicit CBCPInterpreter(OXF::OMThread* scriptThread);
    // Ends what the link still runs on its thread: scripts, their callbacks, parameter writes.
    ~CBCPInterpreter() override;

    void receive(const BCPI::CMsgBCPPackage& message) override;
    void receive(const BCPI::CMsgBCPAppConnected& message) override;
    void receive(const MACI::CMsgMACSystemModeChanged& message) override;

    // Null when the application never connected.
    CAppScript* findScript(const std::string& applicationName) const;

private:
    OXF::OMThread* m_scriptThread;
    std::vector<std::unique_ptr<CAppScript>> m_scripts;
};

}  // namespace BCP
