// The subsystem manager of the PC data exchange ("ADX", priority 20). Its bus client is
// made at the create step; its relations are the bus and the storage-device manager; the
// initialise step makes the service (which opens protocol id 4), subscribes the bus client
// on the bus with priority 1, starts it and queues the notification "MachineState"
// "Started"; the dialogue starts once the system is initialised (or at the start step, which
// comes only after a first run mode); every entered run mode reaches the service;
// prepare-terminate ends the bus subscription, and terminate deletes the service and the bus
// client.
//
//     auto* adx = new ADX::CDataExchangeMGR;     // the program entry, in its place
//     adx->registerWithThreadMgr();
//     ADXI::IDataExchangeMGR::setInstance(adx);
#pragma once

#include "interfaces/ADXI/IDataExchangeMGR.h"

namespace ADX {

class CADXMsgBusClient;
class CService;

class CDataExchangeMGR : public ADXI::IDataExchangeMGR {
public:
    static constexpr std::uint32_t defaultPriority = 20;

    CDataExchangeMGR();
    // On the manager's thread (or after it ended).
    ~CDataExchangeMGR() override;

    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr token) override;
    void onSystemInitialized() override;
    void doStart() override;
    void onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;

    // Null outside the steps that made them and the terminate step.
    CADXMsgBusClient* getBusClient() const { return m_busClient; }
    CService* getService() const { return m_service; }

private:
    CADXMsgBusClient* m_busClient = nullptr;
    CService* m_service = nullptr;
};

}  // namespace ADX
