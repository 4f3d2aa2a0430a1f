/*
 * Connects a peer on a serial protocol port with the program's message channels. Object XML from
 * the peer becomes a message that is sent on its channel; a subscription puts a receiver on a
 * channel, and what it receives goes back to the peer as XML. onReceived() and onDisconnected()
 * just post events, and rootTakeEvent() does the work on the gateway's thread. Requests and
 * subscriptions carry the link number they came in on, which is compared with the port's current
 * one so that a later peer does not get what was meant for an earlier one.
 */
#include "messaging/MGC/CMessageGateway.h"

#include <chrono>
#include <string_view>
#include <thread>

#include "framework/TCSI/Assertion.h"
#include "messaging/MGC/MGCEvents.h"
#include "messaging/MGC/TraceChannel.h"
#include "messaging/MSGI/EveryKeySubscription.h"
#include "messaging/MSGI/IMessage.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/MSGI/IMsgFactory.h"
#include "messaging/MSGI/IMsgReceiver.h"
#include "messaging/MSGI/IMsgSender.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"

namespace MGC {

namespace Category = TCSI::Category;
namespace Level = TCSI::Level;

namespace {

// Names from the peer are echoed at most this long.
constexpr std::size_t shownNameLength = 128;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string shown(std::string_view name)
{
    return std::string(name.substr(0, shownNameLength));
}

// The element name at the start of object XML text.
std::string_view rootName(std::string_view text)
{
    // Starts behind the '<' that handleRequest() has checked, so the text must not be empty.
    // "<CFoo a=..." gives "CFoo"; a lone "<" gives an empty name, which createMessage() refuses.
    std::size_t end = 1;
    while (end < text.size() && !isBlank(text[end]) && text[end] != '>' && text[end] != '/') ++end;
    return text.substr(1, end - 1);
}

}  // namespace

// A receiver of one subscribed class on the gateway's thread, for the link that subscribed;
// every message reaches it through the thread's queue. Of a class delivered per key it is on
// every key's list.
class CMessageGateway::CReceiver : public MSGI::IMsgReceiver {
public:
    CReceiver(MSGI::IMsgChannel& channel, CMessageGateway& gateway, std::uint32_t link)
        : IMsgReceiver(channel, NotSubscribed{}), link(link), m_gateway(gateway)
    {
    }
    // Destroying the receiver ends its subscription, so erasing its map entry is enough. A virtual
    // call in a destructor runs this class's version, which leaves the key lists before the base
    // part.
    ~CReceiver() override { leave(); }
    void leave() override
    {
        MSGI::subscribeEveryKey(getChannel(), *this, false);
        IMsgReceiver::leave();
    }
    void receiveQueued(const MSGI::IMessage& message) override { m_gateway.forward(message, link); }

    std::uint32_t link;

private:
    CMessageGateway& m_gateway;
};

CMessageGateway::CMessageGateway(OXF::OMThread* thread) : OMReactive(thread) {}

CMessageGateway::~CMessageGateway()
{
    close();
    // Gives back the reference that sendMessage() took for each message still on the list.
    for (const auto& sent : m_delivering) sent.first->release();
}

bool CMessageGateway::open(SPDI::ISerialProtokollMGR& protocol)
{
    QEL_ASSERT(m_port.load() == nullptr);
    SPDI::IProtokollPort* port = protocol.registerProtokollCB(protocolId, this);
    if (port == nullptr) {
        QEL_TRACE(MGC::traceChannel(), Level::Error, Category::Default, "protocol ", static_cast<std::int32_t>(protocolId),
                  " not available: the gateway is closed");
        return false;
    }
    m_protocol = &protocol;
    // Stored after m_protocol, because close() uses m_protocol whenever the port is not null.
    m_port.store(port);
    return true;
}

void CMessageGateway::close()
{
    // The exchange hands the port to one caller only, so the close() in the destructor releases
    // nothing a second time after an earlier one.
    if (SPDI::IProtokollPort* port = m_port.exchange(nullptr)) m_protocol->releaseProtokollPort(port);
    m_subscriptions.clear();
}

// --- requests -------------------------------------------------------------------------------

std::string CMessageGateway::handleRequest(const std::string& request, std::uint32_t link)
{
    if (request.size() > maxRequestBytes) {
        QEL_TRACE(MGC::traceChannel(), Level::Error, Category::In, "request refused: ",
                  static_cast<std::uint32_t>(request.size()), " bytes, above the limit of ",
                  static_cast<std::uint32_t>(maxRequestBytes));
        return "ERROR request too long";
    }
    const std::string_view text = trimmed(request);
    // The blank belongs to the keyword: "SUBSCRIBE  CFoo" gives "CFoo", while "SUBSCRIBE " has
    // lost its blank in the trimming above, matches neither keyword and ends as a bad request.
    for (const auto& [keyword, on] : {std::pair{std::string_view("SUBSCRIBE "), true},
                                      std::pair{std::string_view("UNSUBSCRIBE "), false}}) {
        if (text.substr(0, keyword.size()) == keyword) {
            return subscribe(std::string(trimmed(text.substr(keyword.size()))), on, link);
        }
    }
    if (!text.empty() && text.front() == '<') return sendMessage(std::string(text));
    QEL_TRACE(MGC::traceChannel(), Level::Error, Category::In, "request refused: neither a message nor a subscription");
    return "ERROR bad request";
}

MSGI::IMessage* CMessageGateway::createMessage(const std::string& className)
{
    if (className.empty() || MSGI::IMsgFactory::getInstance().findCreator(className) == nullptr) return nullptr;
    // From the heap: the peer must not empty a class pool.
    return MSGI::IMsgFactory::IMsgFactoryNotPooled::getInstance().create(className);
}

MSGI::IMsgChannel* CMessageGateway::findChannel(const std::string& className)
{
    // The channel is asked of an instance, so one is made for the question and deleted again. The
    // returned pointer relies on the channel outliving that message.
    MSGI::IMessage* probe = createMessage(className);
    if (probe == nullptr) return nullptr;
    MSGI::IMsgChannel& channel = probe->getChannel();
    delete probe;
    return &channel;
}

std::string CMessageGateway::sendMessage(const std::string& text)
{
    const std::string className(rootName(text));
    MSGI::IMessage* message = createMessage(className);
    if (message == nullptr) {
        QEL_TRACE(MGC::traceChannel(), Level::Error, Category::In, "message refused: unknown class ", shown(className));
        return "ERROR unknown class " + shown(className);
    }
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CXML2ObjStreamer streamer(&reader);
    streamer.streamComplexType(*message);
    if (streamer.getState() != SERI::IStreamer::kStateGood) {
        // Nothing has been sent and no reference taken yet, so the message is deleted directly;
        // after the send it may only be released.
        delete message;
        QEL_TRACE(MGC::traceChannel(), Level::Error, Category::In, "message refused: its text does not read as ",
                  className);
        return "ERROR bad message " + className;
    }
    // Receivers refuse what a peer may not ask for.
    message->setFromOutside(true);
    MSGI::IMsgChannel& channel = message->getChannel();
    // One sender is kept per channel and made at its first message; operator[] supplies the empty
    // pointer that is tested next.
    std::unique_ptr<MSGI::IMsgSender>& sender = m_senders[&channel];
    if (sender == nullptr) sender = std::make_unique<MSGI::IMsgSender>(channel);
    bool taken = false;
    // Held until every receiver has taken it.
    message->addRef();
    const std::uint32_t serial = sender->send(*message, nullptr, &taken);
    // The length of the request text counts as the message's size. The same number is stored with
    // the message, so roomForDelivering() subtracts exactly what is added here.
    m_delivering.emplace_back(message, text.size());
    m_deliveringBytes += text.size();
    QEL_TRACE(MGC::traceChannel(), Level::Info, Category::In, className, " from the peer sent as ", serial,
              taken ? " (taken)" : " (not taken)");
    // The reply holds the serial and whether the message was taken: "OK 17 1" is serial 17, taken.
    return "OK " + std::to_string(serial) + (taken ? " 1" : " 0");
}

std::string CMessageGateway::subscribe(const std::string& className, bool on, std::uint32_t link)
{
    MSGI::IMsgChannel* channel = findChannel(className);
    if (channel == nullptr) {
        QEL_TRACE(MGC::traceChannel(), Level::Error, Category::In, on ? "subscription" : "unsubscription",
                  " refused: unknown class ", shown(className));
        return "ERROR unknown class " + shown(className);
    }
    if (on) {
        // A repeated subscription keeps the existing receiver, so the class is not delivered
        // twice, and just moves it to the link that asked last.
        std::unique_ptr<CReceiver>& receiver = m_subscriptions[className];
        if (receiver == nullptr) {
            receiver = MSGI::makeSubscribed<CReceiver>(*channel, *this, link);
            MSGI::subscribeEveryKey(*channel, *receiver, true);
        }
        receiver->link = link;
    } else {
        // Erasing a class that was not subscribed changes nothing and is answered with OK too.
        m_subscriptions.erase(className);
    }
    QEL_TRACE(MGC::traceChannel(), Level::Info, Category::In, on ? "subscribed to " : "unsubscribed from ", className);
    return "OK";
}

void CMessageGateway::endLeftSubscriptions()
{
    SPDI::IProtokollPort* port = m_port.load();
    const std::uint32_t link = port != nullptr ? port->getLink() : 0;
    const std::size_t before = m_subscriptions.size();
    // A new peer may have connected before this event is handled, so the links are compared
    // instead of clearing everything: with link 5 current, subscriptions of link 4 end and those
    // of link 5 stay. Without a port, or with link 0, all of them end.
    std::erase_if(m_subscriptions, [&](const auto& entry) { return link == 0 || entry.second->link != link; });
    if (m_subscriptions.size() != before) {
        QEL_TRACE(MGC::traceChannel(), Level::Info, Category::Default, "peer left: subscriptions ended");
    }
}

void CMessageGateway::forward(const MSGI::IMessage& message, std::uint32_t link)
{
    SPDI::IProtokollPort* port = m_port.load();
    // Messages wait in the thread's queue, so the peer that subscribed may be gone by now; its
    // messages are dropped here.
    if (port == nullptr || link != port->getLink()) return;
    std::string text;
    SERI::CStringBufferWriter writer(text);
    SERI::CObj2XMLStreamer streamer(&writer);
    // Writing reads the message's fields only.
    streamer.streamComplexType(const_cast<MSGI::IMessage&>(message));
    writer.flush();
    sendOnLink(*port, link, text);
}

namespace {
// The gateway inside a send on this thread: a send the link refuses is reported at once, on
// the sending thread, inside the call; a link lost meanwhile is reported on the link's thread.
thread_local const CMessageGateway* t_sendingGateway = nullptr;
}  // namespace

void CMessageGateway::sendOnLink(SPDI::IProtokollPort& port, std::uint32_t link, const std::string& text)
{
    t_sendingGateway = this;
    port.sendOnLink(link, text);
    t_sendingGateway = nullptr;
}

void CMessageGateway::handleRequests()
{
    // Cleared before reading: a request that arrives from here on posts a new event. Cleared after
    // the reading, it could wipe out the nudge of a request that was not seen.
    m_requestsNudged.store(false);
    SPDI::IProtokollPort* port = m_port.load();
    if (port == nullptr) return;
    std::int32_t stale = 0;
    for (;;) {
        // Receivers that lag get a moment to take what was sent before the next is read.
        for (std::int32_t waited = 0; waited < maxDeliveringWaitMs && !roomForDelivering(); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::uint32_t link = 0;
        SPDI::CReaderPtr request = port->getReaderAndLink(link);
        if (request.get() == nullptr) break;
        if (link != port->getLink()) {
            ++stale;  // its tool has gone
            // A dropped request does not use up the turn; the loop goes on to the next one.
            continue;
        }
        sendOnLink(*port, link, handleRequest(SPDI::readMessageBytes(*request.get()), link));
        // One request per turn: what it sent to subscriptions goes out before the next is
        // read, so a tool that does not read its replies cannot pile messages up here.
        nudge<evMGCRequests>(m_requestsNudged);
        // The event just posted may find no further request; that turn then ends at the null
        // reader above.
        break;
    }
    if (stale != 0) {
        QEL_TRACE(MGC::traceChannel(), Level::Info, Category::In, stale, " requests of a tool that has gone dropped");
    }
}

// --- protocol callbacks (on the serial protocol's threads) ---------------------------------

template <class Event>
void CMessageGateway::nudge(std::atomic<bool>& nudged)
{
    // The flag stands for an event under way: three calls before the gateway's turn post one
    // event, and the handler clears the flag.
    if (nudged.exchange(true)) return;
    auto* event = new Event;
    // A refused event still belongs to this call, so it is deleted, and the flag is cleared or no
    // later nudge would post again.
    if (!send(event)) {
        delete event;
        nudged.store(false);
    }
}

void CMessageGateway::onReceived()
{
    nudge<evMGCRequests>(m_requestsNudged);
}

void CMessageGateway::onDisconnected()
{
    nudge<evMGCPeerLeft>(m_leftNudged);
}

void CMessageGateway::onConnectionFailed()
{
    // A tool that leaves makes the link fail too; only a refused send of ours loses a message.
    if (t_sendingGateway != this || m_lossTraced.exchange(true)) return;
    // Traced once; the flag stays set until a peer-left event clears it, so a full link does not
    // flood the trace with one line per message.
    QEL_TRACE(MGC::traceChannel(), Level::Warning, Category::Out,
              "messages to the peer lost: the link is down or full");
}

bool CMessageGateway::roomForDelivering()
{
    std::erase_if(m_delivering, [&](const std::pair<const MSGI::IMessage*, std::size_t>& sent) {
        // A count above 1 means someone besides the gateway still holds the message. At 1 the
        // gateway's reference is the last, and the release below gives the message up.
        if (sent.first->getRefCount() > 1) return false;
        m_deliveringBytes -= sent.second;
        sent.first->release();
        return true;
    });
    return m_deliveringBytes <= maxDeliveringBytes;
}

int CMessageGateway::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(evMGCRequests::eventId)) {
        handleRequests();
    } else if (event->isTypeOf(evMGCPeerLeft::eventId)) {
        // Cleared before the work, so a disconnect reported during it posts another event.
        m_leftNudged.store(false);
        m_lossTraced.store(false);
        endLeftSubscriptions();
    } else {
        return OXF::IOxfReactive::eventNotConsumed;
    }
    return OXF::IOxfReactive::eventConsumed;
}

}  // namespace MGC
