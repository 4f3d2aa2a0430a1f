// One protocol id of the serial protocol as a byte channel: the "Monitor" context runs over
// Main id 89 through it. It is the callback of that id's port: the channel is connected while
// the port's link is (and the channel enabled); a receive is served from the bytes of the
// id's received messages taken as one stream (a receive may end with fewer bytes than asked,
// a message may be spread over several receives); a send goes out as messages of the id of at
// most 1 MiB each, bound to the carrier's link of the moment, and completes when the port
// reports the last of them sent. What is left over from a lost link is dropped, so a new peer
// starts on a clean stream.
#pragma once

#include <cstdint>
#include <string>

#include "io/IOPI/CCommunicationChannelAbstract.h"
#include "messaging/SPDI/IProtokollCB.h"

namespace SPDI {
class IProtokollPort;
}

namespace SPDS {

class CCommunicationChannelProtokollPort : public IOPI::CCommunicationChannelAbstract, public SPDI::IProtokollCB {
public:
    static constexpr std::int32_t maxPiece = 1024 * 1024;

    CCommunicationChannelProtokollPort();
    ~CCommunicationChannelProtokollPort() override;

    // The port whose callback this channel is (not owned); set once, before the first enable.
    void setPort(SPDI::IProtokollPort* port);

    // IProtokollCB of the carrying id.
    void onConnectionFailed() override;
    void onConnected() override;
    void onDisconnected() override;
    void onReceived() override;
    void onSent() override;

protected:
    void doDisable() override;
    bool doEnable() override;
    void doReceive(std::int32_t length, std::uint8_t* buffer) override;
    void doSend(std::int32_t length, const std::uint8_t* data) override;

private:
    // Under the lock: serves the pending receive when bytes are there or a message waits.
    void serveReceive();
    void loseLink();

    SPDI::IProtokollPort* m_port = nullptr;
    bool m_active = false;
    bool m_carrierConnected = false;
    bool m_peerConnected = false;
    std::uint32_t m_carrierLink = 0;
    std::string m_stream;
    std::size_t m_streamPos = 0;
    std::uint8_t* m_receiveBuffer = nullptr;
    std::int32_t m_receiveLength = 0;
    std::int32_t m_sendLength = 0;
    std::int32_t m_piecesUnsent = 0;
};

}  // namespace SPDS
