// The serial protocol as its users see it: a multiplexer of protocol ids (0 to 255) in two
// contexts, "Main" (ids 0 to 79 and 89 to 255) and "Monitor" (ids 80 to 88, carried inside
// Main id 89). A user registers a callback for an id and gets the port of the first context
// that accepts the id. When it is done it unregisters the port and deletes it, or gives it
// back with releaseProtokollPort, which does both; the port's callback is not called after
// that. One process-wide instance.
#pragma once

#include <cstdint>

namespace SPDI {

class IProtokollCB;
class IProtokollPort;

class ISerialProtokollMGR {
public:
    virtual ~ISerialProtokollMGR();

    // The installed manager, or null. A manager that is a subsystem manager records the
    // lookup with the system manager (the relation orders the subsystems).
    static ISerialProtokollMGR* getInstance();
    // Installs the manager and registers it with the system manager when it is a subsystem
    // manager; null or a second one is a failed check.
    static void setInstance(ISerialProtokollMGR* manager);
    // Uninstalls the manager (it is not deleted); nothing when it is not the installed one.
    static void clearInstance(ISerialProtokollMGR* manager);

    // The port of the first context that accepts the id, or null when none does (id 0, an id
    // in use). The callback is not owned and must live until the port is unregistered.
    virtual IProtokollPort* registerProtokollCB(std::uint8_t protocolId, IProtokollCB* callback) = 0;
    // Ends the port's registration: its id is free again and its callback is not called any
    // more (a call under way on another thread is waited for). The caller deletes the port.
    // A port that is not registered any more is ignored.
    virtual void unregisterProtokollCB(IProtokollPort* port) = 0;
    // Unregisters the port and deletes it.
    void releaseProtokollPort(IProtokollPort* port);
};

}  // namespace SPDI
