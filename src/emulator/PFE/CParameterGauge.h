// A measuring instrument beside the machine that reports its reading to the machine software,
// as a service technician's gauge does: on every emulator tick while its input "Attached" is not
// 0, the value of its input "Value" is sent as a change request of the parameter "ParameterId"
// (UnsignedInteger, a catalogue id). Its own value is Value. The tension gauge of the emulated
// machine reports the thread tension in grams as QEL_THREAD_TENSION_MEASURED this way.
//
// Like the monoflop it takes its tick through the queue of the emulator's thread and recomputes
// itself there; the request goes out from that computation. It needs the ticks while it is
// attached: from a tick that finds it detached on, only a computation (Attached may have
// changed) makes it need them again.
#pragma once

#include <cstdint>

#include "emulator/PFE/CExpressionBlocks.h"
#include "emulator/PFE/CMsgPFETick.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"

namespace PFE {

class CParameterGauge : public TBlock<2>,
                        public CMsgPFETick::CMsgPFETickReceiver,
                        public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    QEL_EXPRESSION_TYPE("ParameterGauge");
    CParameterGauge() : TBlock({"Attached", "Value"}) {}
    double compute() override;
    void receive(const CMsgPFETick& tick) override;

protected:
    void resolveAttributes() override;

private:
    std::int32_t m_parameterId = -1;
    bool m_tick = false;
};

}  // namespace PFE
