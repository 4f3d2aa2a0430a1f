// The manager of the application bus as other subsystems reach it: a subsystem manager with
// its own thread, on which the bus runs. The program entry constructs it, gives it its thread
// and hands it to setInstance, which stores it once (a second call or null is a failed check)
// and registers it with the system manager. Asking getInstance records that the asking
// subsystem uses the bus, so the system manager sets the bus up first.
//
//     if (MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance()) {
//         if (MSBI::IMsgBus* bus = manager->getMsgBus()) bus->send(new MSBI::CMsgEnterInitialMode);
//     }
#pragma once

#include "system/SYMI/ISubSystemMGR.h"

namespace MSBI {

class IMsgBus;

class IMsgBusMGR : public SYMI::ISubSystemMGR {
public:
    // Forgets the manager when it is the installed one.
    ~IMsgBusMGR() override;

    static void setInstance(IMsgBusMGR* manager);
    // The installed manager, or null.
    static IMsgBusMGR* getInstance();

    // The bus, or null while the manager has not created it.
    virtual IMsgBus* getMsgBus() = 0;

protected:
    IMsgBusMGR() = default;
};

}  // namespace MSBI
