// The two blocks of the expression network that keep state between computations: the D
// flip-flop and the monoflop.
#pragma once

#include <cstdint>

#include "emulator/PFE/CExpressionBlocks.h"
#include "emulator/PFE/CMsgPFETick.h"

namespace PFE {

// Set (InputNotSet 0) wins over reset (InputNotReset 0); otherwise a clock going from
// exactly 0 to above 0 takes InputData as it is; else the value stays.
class CDFlipflop : public TBlock<4> {
    QEL_EXPRESSION_TYPE("DFlipflop");
    using ComputeReadsOnlyInputs = CDFlipflop;
    CDFlipflop() : TBlock({"InputClock", "InputData", "InputNotReset", "InputNotSet"}) {}
    double compute() override;

private:
    double m_previousClock = 0.0;
};

// A pulse of "Time" (UnsignedInteger, whole seconds) that starts on a falling edge of
// InputNotA while InputB is not 0 and InputNotReset is above 0 (a trigger while it runs
// starts the time again); InputNotReset at 0 forces 0 at once. It ends at the first
// computation after Time seconds have passed, measured in 64 bits on the emulator clock;
// every tick recomputes it while a pulse runs (it needs the ticks only then: without a pulse a
// computation on unchanged inputs gives the same 0). The tick comes through the queue of the
// thread that made the block (the emulator's, which sends the ticks), not inside the send: the
// send holds the tick channel's lock, under which a propagation must not start.
class CMonoflop : public TBlock<3>, public CMsgPFETick::CMsgPFETickReceiver {
    QEL_EXPRESSION_TYPE("Monoflop");
    using ComputeReadsOnlyInputs = CMonoflop;
    CMonoflop() : TBlock({"InputB", "InputNotA", "InputNotReset"}) {}
    double compute() override;
    void receive(const CMsgPFETick& tick) override;

protected:
    void resolveAttributes() override { m_time = readUnsignedInteger("Time"); }

private:
    std::uint32_t m_time = 0;
    bool m_running = false;
    std::int64_t m_start = 0;
    double m_previousNotA = 0.0;
};

}  // namespace PFE
