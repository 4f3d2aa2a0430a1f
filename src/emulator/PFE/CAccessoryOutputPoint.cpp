/*
 * Joins the UART point to the TCP end that plays the accessory: written bytes are fetched and sent
 * to it, and each read wakes it to supply more. resolve settles the port before enable builds the
 * end with it. m_endLock keeps that building apart from the write and read callbacks.
 */
#include "emulator/PFE/CAccessoryOutputPoint.h"

#include <string>

#include "emulator/PFE/CAccessoryEnd.h"
#include "emulator/PFE/TraceChannel.h"
#include "platform/Registry.h"

namespace PFE {

CAccessoryOutputPoint::CAccessoryOutputPoint() = default;

// The end goes before the streams it feeds.
CAccessoryOutputPoint::~CAccessoryOutputPoint()
{
    m_end.reset();
}

void CAccessoryOutputPoint::resolve()
{
    CUartOutputPoint::resolve();
    std::uint32_t port = readUnsignedInteger("Port");
    if (std::optional<std::uint32_t> setting = host::currentUserRegistry().readValue32(settingsKey, "Port")) {
        // A setting above 65535 is reported and the attribute's port stays.
        if (*setting <= 0xFFFF) {
            port = *setting;
        } else {
            report(TCSI::Level::Warning, "the registry's Port " + std::to_string(*setting) + " is no port; " +
                                             std::to_string(port) + " is taken");
        }
    }
    if (port > 0xFFFF) {
        report(TCSI::Level::Error, "Port " + std::to_string(port) + " is no port");
        // Port 70000, for example, is reported and becomes 0, with which the end takes a free
        // port.
        port = 0;
    }
    m_port = static_cast<std::uint16_t>(port);
}

bool CAccessoryOutputPoint::enable()
{
    std::lock_guard guard(m_endLock);
    // Later calls keep the existing end and with it a connected peer.
    if (!m_end) m_end = std::make_unique<CAccessoryEnd>(reader(), getIdentity().getPointId(), m_port);
    return true;
}

void CAccessoryOutputPoint::onWritten(std::int32_t length)
{
    const Bytes bytes = fetchCommand(length);
    std::lock_guard guard(m_endLock);
    if (m_end) m_end->send(bytes.data(), bytes.size());
}

void CAccessoryOutputPoint::onRead(std::int32_t)
{
    std::lock_guard guard(m_endLock);
    if (m_end) m_end->wake();
}

}  // namespace PFE
