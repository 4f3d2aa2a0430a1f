// The subsystem manager of the serial protocol ("SPD"): it owns the two protocol contexts,
// "Main" (ids 1 to 79 and 89 to 255 over the TCP channel "comHostViaTcpIp") and "Monitor"
// (ids 80 to 88, carried as a byte stream in Main id 89, which it registers itself), and
// hands out their ports.
//
//     auto* spd = new SPDS::CSerialProtokollMGR;    // the program entry, in its place
//     spd->registerWithThreadMgr();
//     SPDI::ISerialProtokollMGR::setInstance(spd);
//
// Its steps: create builds the contexts on its thread (ports can be registered from then on);
// resolve looks the TCP channel up (without one the Main context stays without a link and
// every send fails at once); initialize starts both contexts; terminate (and the runner's
// deactivation, also after a fatal error) stops them, so the TCP channel manager can delete
// the channel afterwards. Ports and contexts stay valid until the
// manager is deleted; unregistering after terminate is harmless.
#pragma once

#include <memory>

#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace IOPI {
class ICommunicationChannel;
}

namespace SPDS {

class CCommunicationChannelProtokollPort;
class CSpdCommunicationChannelContext;
class CSpdProtokollPort;

class CSerialProtokollMGR : public SPDI::ISerialProtokollMGR, public SYMI::ISubSystemMGR {
public:
    static constexpr std::uint32_t defaultPriority = 10;
    static constexpr std::uint8_t tunnelId = 89;
    static constexpr const char* channelName = "comHostViaTcpIp";

    CSerialProtokollMGR();
    // Stops the contexts and deletes them; on the manager's thread (or after it ended).
    ~CSerialProtokollMGR() override;

    std::string getName() const override { return "SPD"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr token) override;
    void doTerminate() override;
    // Also after a fatal error: the link is closed either way.
    void doDeactivate() override;

    // Null before the create step, for id 0 and for an id in use.
    SPDI::IProtokollPort* registerProtokollCB(std::uint8_t protocolId, SPDI::IProtokollCB* callback) override;
    void unregisterProtokollCB(SPDI::IProtokollPort* port) override;

    // Null before the create step.
    CSpdCommunicationChannelContext* getMainContext() const { return m_main.get(); }
    CSpdCommunicationChannelContext* getMonitorContext() const { return m_monitor.get(); }

private:
    std::unique_ptr<CSpdCommunicationChannelContext> m_main;
    std::unique_ptr<CSpdCommunicationChannelContext> m_monitor;
    std::unique_ptr<CCommunicationChannelProtokollPort> m_tunnel;
    std::unique_ptr<CSpdProtokollPort> m_tunnelPort;
    IOPI::ICommunicationChannel* m_tcp = nullptr;
};

}  // namespace SPDS
