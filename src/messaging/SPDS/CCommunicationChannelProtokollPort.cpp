/*
 * Turns the messages of one port into a byte stream and back. A receive that finds no bytes stays
 * pending in m_receiveBuffer until onReceived serves it; a send is cut into pieces that onSent
 * counts down to one completion. The peer counts as connected once the carrier is up and the
 * channel enabled, in either order. The port's callbacks take the channel lock themselves, while
 * the do methods take none.
 */
#include "messaging/SPDS/CCommunicationChannelProtokollPort.h"

#include <algorithm>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "serialisation/BTI/ITypedReader.h"

namespace SPDS {

using OSSI::CMutexGuard;

CCommunicationChannelProtokollPort::CCommunicationChannelProtokollPort() = default;

CCommunicationChannelProtokollPort::~CCommunicationChannelProtokollPort() = default;

void CCommunicationChannelProtokollPort::setPort(SPDI::IProtokollPort* port)
{
    CMutexGuard guard(getLock());
    QEL_ASSERT(m_port == nullptr && port != nullptr);
    m_port = port;
}

bool CCommunicationChannelProtokollPort::doEnable()
{
    if (m_active || m_port == nullptr) return false;
    m_active = true;
    // The carrier may have come up before the enable; onConnected then only noted it.
    if (m_carrierConnected && !m_peerConnected) {
        m_peerConnected = true;
        notifyConnected();
    }
    return true;
}

void CCommunicationChannelProtokollPort::doDisable()
{
    m_active = false;
    loseLink();
}

void CCommunicationChannelProtokollPort::doReceive(std::int32_t length, std::uint8_t* buffer)
{
    m_receiveBuffer = buffer;
    m_receiveLength = length;
    serveReceive();
}

void CCommunicationChannelProtokollPort::doSend(std::int32_t length, const std::uint8_t* data)
{
    m_sendLength = length;
    // Rounds up: 2.5 MiB makes three pieces. Both fields are set before the first piece goes out,
    // because the port's callbacks read them.
    m_piecesUnsent = (length + maxPiece - 1) / maxPiece;
    // A refusal comes back at once through onConnectionFailed, which ends the link.
    for (std::int32_t offset = 0; offset < length && m_sendLength != 0; offset += maxPiece) {
        const std::int32_t size = length - offset < maxPiece ? length - offset : maxPiece;
        const std::string piece(reinterpret_cast<const char*>(data) + offset, static_cast<std::size_t>(size));
        m_port->sendOnLink(m_carrierLink, piece);
    }
}

void CCommunicationChannelProtokollPort::serveReceive()
{
    if (m_receiveBuffer == nullptr) return;
    // Loops because an empty message adds no bytes, so the next one must be fetched.
    while (m_streamPos == m_stream.size()) {
        SPDI::CReaderPtr message = m_port->getReader();
        if (message.get() == nullptr) return;
        m_stream = SPDI::readMessageBytes(*message.get());
        m_streamPos = 0;
    }
    // With 10 bytes left and 4 asked for, 4 are copied and 6 wait for the next receive; with 64
    // asked for, the receive ends with 10.
    const std::size_t count = std::min(m_stream.size() - m_streamPos, static_cast<std::size_t>(m_receiveLength));
    std::memcpy(m_receiveBuffer, m_stream.data() + m_streamPos, count);
    m_streamPos += count;
    // Cleared before the notification, so a receive requested from within it is not wiped.
    m_receiveBuffer = nullptr;
    notifyReceived(static_cast<std::int32_t>(count));
}

void CCommunicationChannelProtokollPort::loseLink()
{
    m_receiveBuffer = nullptr;
    // Zero means no send is under way: it stops the loop in doSend and makes onSent ignore late
    // reports.
    m_sendLength = 0;
    m_stream.clear();
    m_streamPos = 0;
    if (m_peerConnected) {
        // Cleared first, so one connection is reported lost only once.
        m_peerConnected = false;
        notifyDisconnected();
    }
}

void CCommunicationChannelProtokollPort::onConnectionFailed()
{
    CMutexGuard guard(getLock());
    // A send refused: the carrier's link is gone, its loss follows.
    if (m_sendLength != 0) loseLink();
}

void CCommunicationChannelProtokollPort::onConnected()
{
    CMutexGuard guard(getLock());
    m_carrierConnected = true;
    // Later pieces are bound to this number, so they cannot reach a newer connection.
    m_carrierLink = m_port->getLink();
    if (m_active && !m_peerConnected) {
        m_peerConnected = true;
        notifyConnected();
    }
}

void CCommunicationChannelProtokollPort::onDisconnected()
{
    CMutexGuard guard(getLock());
    m_carrierConnected = false;
    loseLink();
}

void CCommunicationChannelProtokollPort::onReceived()
{
    CMutexGuard guard(getLock());
    // Without a connected peer the message stays in the port.
    if (m_peerConnected) serveReceive();
}

void CCommunicationChannelProtokollPort::onSent()
{
    CMutexGuard guard(getLock());
    // Of three pieces, the first two reports return here and the third completes the send.
    if (m_sendLength == 0 || --m_piecesUnsent != 0) return;
    const std::int32_t length = m_sendLength;
    m_sendLength = 0;
    notifySent(length);
}

}  // namespace SPDS
