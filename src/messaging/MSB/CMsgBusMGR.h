// The bus subsystem's manager ("MSB"): a subsystem manager with a worker thread of its own, on
// which it creates the application bus in its create step. The bus lives as long as the
// manager, which its runner deletes on that thread after the terminate step; subsystems that
// looked the bus manager up are terminated before it. Beside the bus, on the same thread, it
// runs the bridge to the typed service-test messages (CBus2Channel) from its initialise step
// to its terminate step.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "messaging/MSBI/IMsgBusMGR.h"

namespace MSB {

class CBus2Channel;
class CMsgBus;

class CMsgBusMGR : public MSBI::IMsgBusMGR {
public:
    // Used when the thread configuration has no entry "MSB".
    static constexpr std::uint32_t defaultPriority = 12;

    CMsgBusMGR();
    // Deletes the bridge and the bus (on the manager's thread, or after it has ended).
    ~CMsgBusMGR() override;

    std::string getName() const override { return "MSB"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    MSBI::IMsgBus* getMsgBus() override;
    // The bridge to the typed test messages, or null before the create step.
    CBus2Channel* getBridge() const { return m_bridge.get(); }

    // Creates the bus on the manager's thread.
    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doTerminate() override;

private:
    std::atomic<CMsgBus*> m_bus{nullptr};
    std::unique_ptr<CBus2Channel> m_bridge;
};

}  // namespace MSB
