// The emulated main shaft: the rotor that turns and the machine-position point through which
// the main drive reads the shaft as encoder counts and hears of the positions it marked. How
// the namespace joins them (a rotor scaled to counts, for example) is the file's business.
//
// Rotor (attribute "InitialValue", Float; input "Input"): the shaft angle in turns, in [0, 1).
// On every emulator tick but the first after it was made it advances by Input x 0.01 (Input is
// a speed in turns per second, the tick 10 ms) and wraps into [0, 1); a tick that leaves the
// angle as the network sees it starts no propagation. The angle starts from the stored value
// when there is one and is stored on CMsgPFESaveItemValues. Its ticks come inside the send, on
// the emulator's thread. It needs the ticks until its first, then while the next one would move
// it; a change of its speed needs them until the next tick tells.
//
// The rotor reads its speed only at its ticks: its value never follows the speed within a
// propagation. So the speed is no input of the rotor in the network (a watch of the speed
// hears of its changes), and the speed may depend on the rotor's own angle, through other
// blocks, without making a cycle: a shaft whose speed is 0 while its motion would change
// nothing stands, and needs no ticks.
//
// MachinePositionInputPoint ("IO_MachinePosition"; attributes "Description", "RangeMin", which
// must be 0, and "RangeMax"; input "Value" in counts): the counts run round a ring of
// RangeMax + 1 positions. After the first value, each change while a callback is set walks the
// shorter way round the ring from the last position to the new one (half the ring keeps the
// direction of the plain difference) and calls onPositionReached for every marked position it
// passes, the new one included, the old one not, with forward true when counting up. A value
// outside the ring is taken round it (-36 is 108 on a ring of 144), so the position always lies
// in [0, RangeMax]; the first such value is reported. The marks, the callback and the walk are
// all under the expression lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "emulator/PFE/CEmulatedPoint.h"
#include "emulator/PFE/CMsgPFETick.h"
#include "emulator/PFE/COutputExpression.h"
#include "emulator/PFEI/CMsgPFESaveItemValues.h"
#include "io/IOPI/IMachinePosition.h"

namespace IOPI {
class IInterruptCB;
}

namespace PFE {

class CRotor : public CExpression, public CMsgPFETick::CMsgPFETickReceiver,
               public PFEI::CMsgPFESaveItemValues::CMsgPFESaveItemValuesReceiver {
    QEL_EXPRESSION_TYPE("Rotor");
    using ComputeReadsOnlyInputs = CRotor;
    CRotor();

    ~CRotor() override;

    void resolve() override;
    // The speed's own connections, and the watch as a dependant of the speed.
    void connect(CExpressionNamespace& space) override;
    // The angle, and the speed's first value through the watch.
    void initializeValue() override;
    double compute() override;
    void receive(const CMsgPFETick& tick) override;
    void receive(const PFEI::CMsgPFESaveItemValues& message) override;

private:
    class CSpeedWatch;

    // Whether the next tick would change the angle that the network sees, at the speed of now.
    bool nextTickMoves();

    // The nested "Input", read at the ticks.
    CExpression* m_input = nullptr;
    CSpeedWatch* m_watch = nullptr;
    // Changed under the expression lock.
    double m_angle = 0.0;
    bool m_firstTick = true;
};

class CMachinePositionInputPoint : public TNumericPoint<COutputExpression, IOPI::IMachinePosition, IOPI::INumericIOPoint> {
    QEL_EXPRESSION_TYPE("MachinePositionInputPoint");
    static constexpr const char* kPointId = "IO_MachinePosition";

    CMachinePositionInputPoint();

    void resolve() override;
    void initializeValue() override;
    void onValueChanged(double value) override;

    bool getPosition(std::int32_t& position) override;
    bool isSynchronized(bool& synchronized) override;
    // A position outside [RangeMin, RangeMax] is a failed check.
    bool enablePositionInterrupt(std::int32_t position) override;
    bool setInterruptCB(IOPI::IInterruptCB* callback) override;
    // Reports the current position at once, forward.
    bool setSyncCB(IOPI::IInterruptCB* callback) override;
    void setThread(OXF::OMThread*) override {}
    bool disablePositionInterrupt(std::int32_t position) override;

private:
    void mark(std::int32_t position, bool on);
    // The value's count, taken round the ring.
    std::int32_t onRing(double value);
    void walkTo(std::int32_t target);

    std::atomic<std::int32_t> m_position{0};
    bool m_initialized = false;
    bool m_offRingReported = false;
    std::vector<bool> m_marks;
    IOPI::IInterruptCB* m_callback = nullptr;
};

}  // namespace PFE
