// The bus subsystem's manager ("MSB"): a subsystem manager with a worker thread of its own, on
// which it creates the application bus in its create step. The bus lives as long as the
// manager, which its runner deletes on that thread after the terminate step; subsystems that
// looked the bus manager up are terminated before it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "messaging/MSBI/IMsgBusMGR.h"

namespace MSB {

class CMsgBus;

class CMsgBusMGR : public MSBI::IMsgBusMGR {
public:
    // Used when the thread configuration has no entry "MSB".
    static constexpr std::uint32_t defaultPriority = 12;

    CMsgBusMGR();
    // Deletes the bus (on the manager's thread, or after it has ended).
    ~CMsgBusMGR() override;

    std::string getName() const override { return "MSB"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    MSBI::IMsgBus* getMsgBus() override;

    // Creates the bus on the manager's thread.
    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doTerminate() override;

private:
    std::atomic<CMsgBus*> m_bus{nullptr};
};

}  // namespace MSB
