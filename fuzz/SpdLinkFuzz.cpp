// libFuzzer target of the PC link's packets: the first byte chooses the pieces in which the
// rest arrives, as a tool's bytes do on the TCP channel. The Main context's packet reader joins
// the packets of every id (sync, id, flags, length, messages of several packets); the messages
// of id 89 go through the Monitor tunnel's channel, which serves them as one byte stream in
// receives of another size, into the Monitor context's strict reader (ids 0 and 80 to 88).
// Every message stays within its limit, the tunnel passes on each byte of id 89 once and in
// order, a framing error stops its reader for good, and the unfinished bytes stay bounded.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "messaging/SPDI/CSpdReader.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "messaging/SPDS/CCommunicationChannelProtokollPort.h"
#include "messaging/SPDS/CSpdPacketReader.h"
#include "messaging/SPDS/SpdFraming.h"

using SPDS::CSpdPacketReader;
namespace Framing = SPDS::Framing;

namespace {

constexpr std::uint8_t kTunnelId = 89;

// A context's side of the packet reader.
class Context : public CSpdPacketReader::IClient {
public:
    explicit Context(bool strict) : m_strict(strict) {}
    bool takesId(std::uint8_t id) override { return !m_strict || id == Framing::announcementId || (id >= 80 && id <= 88); }
    void onForeignPacket(std::uint8_t id) override { fuzzing::check(m_strict && !takesId(id)); }
    void onMessage(std::uint8_t id, std::string&& message) override
    {
        fuzzing::check(takesId(id) && message.size() <= Framing::maxMessage);
        messages.emplace_back(id, std::move(message));
    }
    std::vector<std::pair<std::uint8_t, std::string>> messages;

private:
    const bool m_strict;
};

// The Main port of id 89 as the tunnel sees it.
class TunnelPort : public SPDI::IProtokollPort {
public:
    TunnelPort() : IProtokollPort(kTunnelId) {}
    SPDI::CReaderPtr getReader() override
    {
        if (waiting.empty()) return SPDI::CReaderPtr(nullptr);
        auto* reader = new SPDI::CSpdReader(std::move(waiting.front()));
        waiting.erase(waiting.begin());
        return SPDI::CReaderPtr(reader);
    }
    void send(std::string) override {}
    std::uint32_t getLink() override { return 1; }
    std::vector<std::string> waiting;
};

// The Monitor context on the tunnel's channel: it takes what a receive gives and starts the
// next receive after it, as the context does from its own thread.
class MonitorSide : public IOPI::ICommunicationChannelCB {
public:
    void onCommunicationChannelConnected() override { connected = true; }
    void onCommunicationChannelDisconnected() override { connected = false; }
    void onCommunicationChannelReceived(std::int32_t length) override
    {
        fuzzing::check(length >= 0 && std::size_t(length) <= buffer.size());
        received.append(buffer.data(), std::size_t(length));
        got = true;
    }
    void onCommunicationChannelSent(std::int32_t) override {}
    void onCommunicationChannelTransmissionError() override {}

    std::vector<char> buffer;
    std::string received;
    bool connected = false;
    bool got = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::installOSServiceOnce();
    if (size < 2) return 0;
    const std::size_t piece = 1 + std::size_t(data[0] & 0x7F) * 97;
    const std::size_t receiveSize = 1 + std::size_t(data[1]) * 61;
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    size -= 2;

    CSpdPacketReader mainReader;
    CSpdPacketReader monitorReader;
    Context main(false);
    Context monitor(true);
    TunnelPort port;
    MonitorSide side;
    side.buffer.resize(receiveSize);
    SPDS::CCommunicationChannelProtokollPort tunnel;
    tunnel.setPort(&port);
    fuzzing::check(tunnel.registerCallback(&side) && tunnel.startup() && tunnel.enable());
    tunnel.onConnected();
    fuzzing::check(side.connected);

    std::string toTunnel;   // the bytes of every id-89 message, in order
    std::size_t fed = 0;    // of them, those the Monitor reader has had
    CSpdPacketReader::EResult mainResult = CSpdPacketReader::Ok;
    CSpdPacketReader::EResult monitorResult = CSpdPacketReader::Ok;
    const auto receive = [&] {
        return tunnel.receive(std::int32_t(side.buffer.size()), reinterpret_cast<std::uint8_t*>(side.buffer.data()));
    };
    // Takes every receive that has ended and starts the next, until one stays pending.
    const auto pump = [&] {
        while (side.got) {
            side.got = false;
            const std::string taken = std::move(side.received);
            side.received.clear();
            fuzzing::check(toTunnel.compare(fed, taken.size(), taken) == 0);
            fed += taken.size();
            if (monitorResult == CSpdPacketReader::Ok) monitorResult = monitorReader.feed(taken.data(), taken.size(), monitor);
            fuzzing::check(monitorReader.getPartialBytes() <= Framing::maxMessage);
            monitor.messages.clear();
            fuzzing::check(receive());
        }
    };
    fuzzing::check(receive() && !side.got);
    for (std::size_t at = 0; at < size && mainResult == CSpdPacketReader::Ok; at += piece) {
        const std::size_t n = std::min(piece, size - at);
        mainResult = mainReader.feed(bytes + at, n, main);
        fuzzing::check(mainReader.getPartialBytes() <= Framing::maxMessage);
        for (auto& [id, message] : main.messages) {
            if (id != kTunnelId) continue;
            toTunnel += message;
            port.waiting.push_back(std::move(message));
            tunnel.onReceived();
            pump();
        }
        main.messages.clear();
    }
    // An error is answered again, and nothing more is read after it.
    if (mainResult != CSpdPacketReader::Ok) {
        fuzzing::check(mainReader.feed("\xA5\x01\x01\x00\x00", 5, main) == mainResult && main.messages.empty());
    }
    if (monitorResult != CSpdPacketReader::Ok) {
        fuzzing::check(monitorReader.feed("\xA5\x50\x01\x00\x00", 5, monitor) == monitorResult && monitor.messages.empty());
    }
    if (mainResult == CSpdPacketReader::Ok) fuzzing::check(fed == toTunnel.size());
    // The link goes: the tunnel drops what it holds.
    tunnel.onDisconnected();
    fuzzing::check(!side.connected);
    tunnel.unregisterCallback(&side);
    return 0;
}
