// The message gateway: a PC tool sends typed messages as object XML text on protocol id 3 of
// the serial protocol, and may subscribe to classes whose messages then come back to it as
// object XML. One request per message of the id, each answered by one reply:
//
//   "<CMsgValue ID=..." (object XML of one message)  ->  "OK <serial> <taken 0|1>"
//   "SUBSCRIBE <class>" / "UNSUBSCRIBE <class>"       ->  "OK"
//   refusals                                          ->  "ERROR unknown class <class>",
//                                                         "ERROR bad message <class>",
//                                                         "ERROR bad request"
//
// A message is made by the message factory from the heap, read from the text and sent on its
// class's channel by a sender of the gateway. Each subscribed class gets a receiver of the
// gateway that writes every message of the class as object XML, one message of the id each
// (messages the gateway sends itself included; of a class delivered per key, such as the
// parameter messages, it is on every key's list). Replies and subscribed messages belong to the
// link their request came on: requests of a tool that has gone are dropped unanswered, and
// its subscriptions end and send nothing to the next tool.
// Every refusal is traced as an Error on "MGC". All of it runs on the gateway's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "framework/OXF/OMReactive.h"
#include "messaging/SPDI/IProtokollCB.h"

namespace MSGI {
class IMessage;
class IMsgChannel;
class IMsgSender;
}  // namespace MSGI

namespace SPDI {
class IProtokollPort;
class ISerialProtokollMGR;
}  // namespace SPDI

namespace MGC {

class CMessageGateway : public OXF::OMReactive, public SPDI::IProtokollCB {
public:
    static constexpr std::uint8_t protocolId = 3;
    // A longer request is refused unread ("ERROR request too long"): its text, read into a
    // message, would take several copies of itself.
    static constexpr std::size_t maxRequestBytes = 1024 * 1024;
    // While the messages sent for the peer that receivers have not all taken yet came from
    // more request bytes than this, the next request waits for them, up to maxDeliveringWaitMs.
    static constexpr std::size_t maxDeliveringBytes = 1024 * 1024;
    static constexpr std::int32_t maxDeliveringWaitMs = 50;

    // Lives on the thread; built there (its senders and receivers take it).
    explicit CMessageGateway(OXF::OMThread* thread);
    ~CMessageGateway() override;

    // Registers protocol id 3; false (traced) when the id cannot be had.
    bool open(SPDI::ISerialProtokollMGR& protocol);
    // Gives the id back and ends every subscription.
    void close();

    // The reply to one request of the link (on the gateway's thread).
    std::string handleRequest(const std::string& request, std::uint32_t link = 0);
    // Writes the message to the peer of the link as object XML.
    void forward(const MSGI::IMessage& message, std::uint32_t link);
    std::size_t getSubscriptionCount() const { return m_subscriptions.size(); }

    // IProtokollCB
    void onConnectionFailed() override;
    void onDisconnected() override;
    void onReceived() override;
    void onSent() override {}

    int rootTakeEvent() override;

private:
    class CReceiver;

    std::string sendMessage(const std::string& text);
    std::string subscribe(const std::string& className, bool on, std::uint32_t link);
    // Ends the subscriptions of links that are not up.
    void endLeftSubscriptions();
    // An empty message of the class from the heap; null for a name without creator.
    MSGI::IMessage* createMessage(const std::string& className);
    MSGI::IMsgChannel* findChannel(const std::string& className);
    void handleRequests();
    // Lets go of the sent messages every receiver has taken; whether room is left for more.
    bool roomForDelivering();
    // Sends on the link, noting meanwhile that a failure reported is a message of ours lost.
    void sendOnLink(SPDI::IProtokollPort& port, std::uint32_t link, const std::string& text);
    // Posts the event unless one of its kind already waits (the flag says so).
    template <class Event>
    void nudge(std::atomic<bool>& nudged);

    SPDI::ISerialProtokollMGR* m_protocol = nullptr;
    std::atomic<SPDI::IProtokollPort*> m_port{nullptr};
    std::map<const MSGI::IMsgChannel*, std::unique_ptr<MSGI::IMsgSender>> m_senders;
    std::map<std::string, std::unique_ptr<CReceiver>> m_subscriptions;
    std::atomic<bool> m_requestsNudged{false};
    std::atomic<bool> m_leftNudged{false};
    std::atomic<bool> m_lossTraced{false};
    // Messages sent for the peer, each held with the size of its request text, until every
    // receiver has taken them.
    std::deque<std::pair<const MSGI::IMessage*, std::size_t>> m_delivering;
    std::size_t m_deliveringBytes = 0;
};

}  // namespace MGC
