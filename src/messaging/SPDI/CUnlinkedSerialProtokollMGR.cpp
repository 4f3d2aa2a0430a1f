/*
 * Hands out ports that have no peer: a reader is always null, and a send goes straight to the
 * callback's onConnectionFailed. The map owns the ports and is changed under m_lock; users hold
 * plain pointers into it.
 */
#include "messaging/SPDI/CUnlinkedSerialProtokollMGR.h"

#include "framework/TCSI/Assertion.h"
#include "messaging/SPDI/IProtokollCB.h"
#include "messaging/SPDI/IProtokollPort.h"

namespace SPDI {

class CUnlinkedSerialProtokollMGR::CPort : public IProtokollPort {
public:
    CPort(std::uint8_t protocolId, IProtokollCB* callback) : IProtokollPort(protocolId), m_callback(callback) {}

    CReaderPtr getReader() override { return CReaderPtr(nullptr); }
    // Runs the callback inside send, on the sender's thread.
    void send(const std::string&) override { m_callback->onConnectionFailed(); }

private:
    IProtokollCB* m_callback;
};

CUnlinkedSerialProtokollMGR::CUnlinkedSerialProtokollMGR() = default;

CUnlinkedSerialProtokollMGR::~CUnlinkedSerialProtokollMGR()
{
    clearInstance(this);
}

IProtokollPort* CUnlinkedSerialProtokollMGR::registerProtokollCB(std::uint8_t protocolId, IProtokollCB* callback)
{
    QEL_ASSERT(callback != nullptr);
    OSSI::CMutexGuard guard(m_lock);
    // A new id gets an empty slot here; a filled slot means the id is taken.
    std::unique_ptr<CPort>& port = m_ports[protocolId];
    if (port != nullptr) return nullptr;
    port = std::make_unique<CPort>(protocolId, callback);
    return port.get();
}

void CUnlinkedSerialProtokollMGR::releaseProtokollPort(IProtokollPort* port)
{
    if (port == nullptr) return;
    OSSI::CMutexGuard guard(m_lock);
    auto it = m_ports.find(port->getProtocolId());
    // The pointer is compared as well as the id, so another port with the same id cannot remove
    // this entry.
    if (it != m_ports.end() && it->second.get() == port) m_ports.erase(it);
}

}  // namespace SPDI
