// The bridge between the application bus and the typed messages of the service tests: a bus
// MsgSrcCommand (kind 7), MsgSrcResponse (kind 8) or MsgSrcUserConfirmed (kind 34) is sent
// again as the typed CMsgSRCTestCommand, CMsgSRCTestResponse or CMsgSRCTestUserConfirmed with
// the same value, and each of those typed messages is posted on the bus in the other
// direction. What the bridge sent itself never comes back through it: its typed receivers skip
// their own sender's messages, and the bus messages it posted are remembered (with a
// reference, so their address stays theirs) until the bus hands them back.
//
// The bus manager builds it on its thread, where the bus runs, starts it once the bus is set
// up and stops it when the bus ends:
//
//     CBus2Channel bridge;   // on a thread the thread manager knows
//     bridge.start();        // subscribes to the bus and the three typed channels
//     ...
//     bridge.stop();         // off the bus and the channels; nothing is bridged any more
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/IMsg.h"

namespace MSB {

class CBus2Channel : public MSBI::CMsgHandler {
public:
    // The priority with which the bridge subscribes to the bus.
    static constexpr std::int32_t busPriority = 1;

    // Binds the typed receivers to the constructing thread; subscribes to nothing yet.
    CBus2Channel();
    ~CBus2Channel() override;

    // Subscribes to the bus of the installed bus manager and to the typed channels; false when
    // there is no bus or it is running already.
    bool start();
    // Unsubscribes everywhere; harmless when not started.
    void stop();
    bool isStarted() const { return isSubscribed(); }

    std::string getName() const override { return "CBus2Channel"; }
    void onMsgSrcCommand(const MSBI::CMsgSrcCommand& message) override;
    void onMsgSrcResponse(const MSBI::CMsgSrcResponse& message) override;
    void onMsgSrcUserConfirmed(const MSBI::CMsgSrcUserConfirmed& message) override;

    // Posts the message on the bus and remembers it as the bridge's own (takes it over).
    void post(MSBI::IMsg* message);

private:
    class CLanes;

    // True, and forgotten, when the bus handed back a message the bridge posted.
    bool isOwnReturning(const MSBI::IMsg& message);

    std::unique_ptr<CLanes> m_lanes;
    // Touched only on the bus thread, where the bridge's handlers run.
    std::vector<MMU::CRcPtrConst<MSBI::IMsg>> m_posted;
};

}  // namespace MSB
