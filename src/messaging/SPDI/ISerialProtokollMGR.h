// The serial protocol as its users see it: a multiplexer of protocol ids (0 to 255) in two
// contexts, "Main" and "Monitor" (ids 80 to 88). A user registers a callback for an id and
// gets the port of the first context that accepts the id; it gives the port back when it is
// done, after which the port must not be used. One process-wide instance.
#pragma once

#include <cstdint>

namespace SPDI {

class IProtokollCB;
class IProtokollPort;

class ISerialProtokollMGR {
public:
    virtual ~ISerialProtokollMGR();

    // The installed manager, or null.
    static ISerialProtokollMGR* getInstance();
    // Installs the manager; null or a second one is a failed check.
    static void setInstance(ISerialProtokollMGR* manager);
    // Uninstalls the manager (it is not deleted); nothing when it is not the installed one.
    static void clearInstance(ISerialProtokollMGR* manager);

    // The port of the first context that accepts the id, or null when none does. The
    // callback is not owned and must live until the port is released.
    virtual IProtokollPort* registerProtokollCB(std::uint8_t protocolId, IProtokollCB* callback) = 0;
    // Takes the port back (and deletes it); its callback is not called any more.
    virtual void releaseProtokollPort(IProtokollPort* port) = 0;
};

}  // namespace SPDI
