// The serial protocol while no link to a PC exists in the system: every protocol id can be
// registered once and gets a port, but no peer ever connects. Nothing is received, and every
// message sent is reported at once as one that could not be sent (onConnectionFailed). The
// program entry installs it in the place of the serial-protocol manager.
#pragma once

#include <map>
#include <memory>

#include "framework/OSSI/CMutex.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"

namespace SPDI {

class CUnlinkedSerialProtokollMGR : public ISerialProtokollMGR {
public:
    CUnlinkedSerialProtokollMGR();
    ~CUnlinkedSerialProtokollMGR() override;

    // Null when the id is registered already.
    IProtokollPort* registerProtokollCB(std::uint8_t protocolId, IProtokollCB* callback) override;
    void releaseProtokollPort(IProtokollPort* port) override;

private:
    class CPort;

    OSSI::CMutex m_lock;
    std::map<std::uint8_t, std::unique_ptr<CPort>> m_ports;
};

}  // namespace SPDI
