// The persistence subsystem manager: a thread owner whose thread is the persistence thread.
// Its storage handler is made at the first request (or at the create step), on the thread
// the thread manager gave the manager, so loads that other managers make before the
// persistence manager's own steps are served as soon as its thread runs. Making it
// registers the zip container kind.
#pragma once

#include <memory>
#include <mutex>

#include "persistence/PLAI/IPersistenceMGR.h"

namespace PLA {

class CStorageHandler;

class CPersistenceMGR : public PLAI::IPersistenceMGR {
public:
    static constexpr std::uint32_t defaultPriority = 22;

    CPersistenceMGR();
    ~CPersistenceMGR() override;

    std::string getName() const override { return "PLA"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doTerminate() override;

    bool loadObject(SERI::IComplexType& object) override;
    void storeObject(SERI::IComplexType& object, PLAI::IReceiveDataCB* callback) override;
    void storeObject(SERI::IComplexType& object, PLAI::CAccessSynch& synch) override;
    PLAI::IStorageHandler* getStorageHandler() override;
    std::string getLoadedFrom(const SERI::IComplexType& object) override;

private:
    // The handler, made on the manager's thread at the first call; a failed check while
    // the manager has no thread.
    CStorageHandler& handler();

    std::mutex m_handlerLock;
    std::unique_ptr<CStorageHandler> m_handler;
};

}  // namespace PLA
