// The main-shaft position input "IO_MachinePosition": the shaft position in encoder steps,
// whether it is valid, and callbacks for marked positions and for (loss of) synchronisation.
#pragma once

#include <cstdint>

#include "io/IOPI/IIOPoint.h"

namespace OXF {
class OMThread;
}

namespace IOPI {

class IInterruptCB;

class IMachinePosition : public virtual IIOPoint {
public:
    virtual bool getPosition(std::int32_t& position) = 0;
    // Whether the position is valid.
    virtual bool isSynchronized(bool& synchronized) = 0;
    // Marks a position: whenever the shaft passes it the point calls onPositionReached with it
    // and the direction on the interrupt callback.
    virtual bool enablePositionInterrupt(std::int32_t position) = 0;
    // The callback for marked positions.
    virtual bool setInterruptCB(IInterruptCB* callback) = 0;
    // The callback for a loss of synchronisation; false unless a point supports it.
    virtual bool setSyncLostCB(IInterruptCB* callback);
    // The callback for synchronisation.
    virtual bool setSyncCB(IInterruptCB* callback) = 0;
    // The thread of the point's user.
    virtual void setThread(OXF::OMThread* thread) = 0;
    // Removes the mark.
    virtual bool disablePositionInterrupt(std::int32_t position) = 0;

    static IMachinePosition* fromIOPoint(IIOPoint* point);
};

}  // namespace IOPI
