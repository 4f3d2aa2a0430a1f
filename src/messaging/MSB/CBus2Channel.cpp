/*
 * Carries three service-test values between the application bus and their typed channels. A lane
 * turns a typed message into its bus twin and gives it to post; the onMsgSrc handlers go the other
 * way and send a bus message's value through the lane's sender. Echoes are stopped on each side
 * separately: by the sender paired with the lane's receiver, and by m_posted for bus messages.
 * post puts nothing on the bus until start has subscribed the bridge.
 */
#include "messaging/MSB/CBus2Channel.h"

#include <algorithm>

#include "interfaces/SRCI/ServiceTestInterface.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/ServiceTestMessages.h"

namespace MSB {

namespace {

// The typed twin of each bridged bus message and the one value they share.
std::int32_t valueOf(const SRCI::CMsgSRCTestCommand& message) { return message.getCommand(); }
std::int32_t valueOf(const SRCI::CMsgSRCTestResponse& message) { return message.getResponse(); }
std::int32_t valueOf(const SRCI::CMsgSRCTestUserConfirmed& message) { return message.getConfirmation(); }

template <class Typed>
struct TBusTwin;
template <>
struct TBusTwin<SRCI::CMsgSRCTestCommand> {
    using Type = MSBI::CMsgSrcCommand;
};
template <>
struct TBusTwin<SRCI::CMsgSRCTestResponse> {
    using Type = MSBI::CMsgSrcResponse;
};
template <>
struct TBusTwin<SRCI::CMsgSRCTestUserConfirmed> {
    using Type = MSBI::CMsgSrcUserConfirmed;
};

// One typed class: its receiver, which skips what the paired sender sent, posts each message
// on the bus; the sender sends what comes from the bus.
template <class Typed>
class TLane : public MSGI::TMsgReceiver<Typed> {
public:
    // Built unsubscribed, so that no typed message reaches the bridge before start calls
    // subscribeAll.
    explicit TLane(CBus2Channel& bridge)
        : MSGI::TMsgReceiver<Typed>(typename MSGI::IMsgReceiver::NotSubscribed{}), m_bridge(bridge)
    {
        // Without the pairing, a command 5 from the bus would be received here after sendTyped and
        // posted again, so other bus handlers would get it twice.
        this->setPairedSender(&m_sender);
    }
    void receive(const Typed& message) override
    {
        m_bridge.post(new typename TBusTwin<Typed>::Type(valueOf(message)));
    }
    void sendTyped(std::int32_t value) { m_sender.send(value); }

private:
    CBus2Channel& m_bridge;
    MSGI::TMsgSender<Typed> m_sender;
};

}  // namespace

// The three lanes share the thread binding of the bridge's constructor.
class CBus2Channel::CLanes : public TLane<SRCI::CMsgSRCTestCommand>,
                             public TLane<SRCI::CMsgSRCTestResponse>,
                             public TLane<SRCI::CMsgSRCTestUserConfirmed> {
public:
    using Command = TLane<SRCI::CMsgSRCTestCommand>;
    using Response = TLane<SRCI::CMsgSRCTestResponse>;
    using Confirmation = TLane<SRCI::CMsgSRCTestUserConfirmed>;

    explicit CLanes(CBus2Channel& bridge) : Command(bridge), Response(bridge), Confirmation(bridge) {}
    ~CLanes() override { leaveAll(); }

    void subscribeAll()
    {
        Command::subscribe();
        Response::subscribe();
        Confirmation::subscribe();
    }
};

CBus2Channel::CBus2Channel() : m_lanes(std::make_unique<CLanes>(*this)) {}

CBus2Channel::~CBus2Channel()
{
    // Run while the lanes still exist; it also spares the base destructor its Warning about a
    // handler still subscribed.
    stop();
}

bool CBus2Channel::start()
{
    if (isSubscribed()) return false;
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    // CMsgHandler::subscribe asserts that there is a bus, so a missing one is answered with false
    // before it is called.
    if (manager == nullptr || manager->getMsgBus() == nullptr) return false;
    for (std::int32_t kind : {MSBI::kMsgSrcCommand, MSBI::kMsgSrcResponse, MSBI::kMsgSrcUserConfirmed}) {
        setAccepting(kind, true);
    }
    if (!subscribe(busPriority)) return false;
    // The lanes come last because post deletes what it is given while the bridge is not subscribed
    // to the bus.
    m_lanes->subscribeAll();
    return true;
}

void CBus2Channel::stop()
{
    // The lanes leave first so that nothing new is posted. m_posted is cleared after
    // unsubscribing, as the bus then hands nothing back that would remove its entries.
    m_lanes->leaveAll();
    unsubscribe();
    m_posted.clear();
}

void CBus2Channel::post(MSBI::IMsg* message)
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    MSBI::IMsgBus* bus = manager != nullptr && isSubscribed() ? manager->getMsgBus() : nullptr;
    if (bus == nullptr) {
        // The message is taken over even when it cannot be sent, so the caller must not touch it
        // afterwards.
        delete message;
        return;
    }
    m_posted.emplace_back(message);
    bus->send(message);
}

bool CBus2Channel::isOwnReturning(const MSBI::IMsg& message)
{
    // Compared by address, not by value: if the bridge posted a command 5 and another sender's
    // command 5 arrives, that one is still bridged.
    const auto own = std::find_if(m_posted.begin(), m_posted.end(),
                                  [&](const MMU::CRcPtrConst<MSBI::IMsg>& posted) { return posted.get() == &message; });
    if (own == m_posted.end()) return false;
    // Drops only the bridge's reference; the event being dispatched still holds its own, so the
    // message stays valid for the handlers after this one.
    m_posted.erase(own);
    return true;
}

void CBus2Channel::onMsgSrcCommand(const MSBI::CMsgSrcCommand& message)
{
    if (!isOwnReturning(message)) m_lanes->CLanes::Command::sendTyped(message.getCommand());
}

void CBus2Channel::onMsgSrcResponse(const MSBI::CMsgSrcResponse& message)
{
    if (!isOwnReturning(message)) m_lanes->CLanes::Response::sendTyped(message.getResponse());
}

void CBus2Channel::onMsgSrcUserConfirmed(const MSBI::CMsgSrcUserConfirmed& message)
{
    if (!isOwnReturning(message)) m_lanes->CLanes::Confirmation::sendTyped(message.getConfirmation());
}

}  // namespace MSB
