// Signal blocks of the expression network: the smaller and the larger of two inputs, a sine of
// a fraction of a turn, a clutch, the change of an input, and a digital input that latches what
// happened between two reads.
//
//     Minimum, Maximum ("InputA", "InputB")   on equal values both give InputB
//     Sinus ("Input")                          sin(Input x 2 pi) / 2
//     Clutch ("InputDeclutch", "InputValue"; "InitialValue", "MinValue", "MaxValue", Float)
//         a position in turns that follows the turning InputValue while InputDeclutch is 0 (by
//         the shorter way: 0.99 to 0.01 is +0.02), limited to [MinValue, MaxValue] unless the
//         two are equal, and wrapped into [0, 1); it holds while declutched. It starts from the
//         stored value when there is one and is stored on CMsgPFESaveItemValues.
//     Derivation ("Input"; "TimeOut", Float seconds)
//         the last step of Input (wrapped into [-0.5, 0.5]) while it moves, 0 once TimeOut x 100
//         emulator ticks have passed without a move (with TimeOut 0, on the next tick); it
//         needs the ticks only while it is not 0
//
// DigitalInputPointThreadPreload has the attributes and the input of a digital input point
// and latches, between two reads, the levels it showed (2 high, 4 zero) and its edges (8
// rising, 16 falling); a read answers (the value's bit 0) OR the latched bits and keeps only
// the present level. Every change calls the interrupt callback.
#pragma once

#include <atomic>
#include <cstdint>

#include "emulator/PFE/CExpressionBlocks.h"
#include "emulator/PFE/CInputPoints.h"
#include "emulator/PFE/CMsgPFETick.h"
#include "emulator/PFEI/CMsgPFESaveItemValues.h"

namespace PFE {

class CMinimum : public CJunction {
    QEL_EXPRESSION_TYPE("Minimum");
    using ComputeReadsOnlyInputs = CMinimum;
    double compute() override;
};

class CMaximum : public CJunction {
    QEL_EXPRESSION_TYPE("Maximum");
    using ComputeReadsOnlyInputs = CMaximum;
    double compute() override;
};

class CSinus : public TBlock<1> {
    QEL_EXPRESSION_TYPE("Sinus");
    using ComputeReadsOnlyInputs = CSinus;
    CSinus() : TBlock({"Input"}) {}
    double compute() override;
};

class CClutch : public TBlock<2>, public PFEI::CMsgPFESaveItemValues::CMsgPFESaveItemValuesReceiver {
    QEL_EXPRESSION_TYPE("Clutch");
    using ComputeReadsOnlyInputs = CClutch;
    CClutch() : TBlock({"InputDeclutch", "InputValue"}) {}
    double compute() override;
    void receive(const PFEI::CMsgPFESaveItemValues& message) override;

protected:
    void resolveAttributes() override;

private:
    double m_position = 0.0;
    double m_minValue = 0.0;
    double m_maxValue = 0.0;
    double m_previousInput = 0.0;
    bool m_first = true;
};

class CDerivation : public TBlock<1>, public CMsgPFETick::CMsgPFETickReceiver {
    QEL_EXPRESSION_TYPE("Derivation");
    using ComputeReadsOnlyInputs = CDerivation;
    CDerivation() : TBlock({"Input"}) {}
    double compute() override;
    void receive(const CMsgPFETick& tick) override;

protected:
    void resolveAttributes() override;

private:
    double derive();

    // All changed under the expression lock.
    std::uint32_t m_timeOutTicks = 0;
    std::uint32_t m_ticks = 0;
    double m_previousInput = 0.0;
    double m_result = 0.0;
    bool m_first = true;
};

class CDigitalInputPointThreadPreload : public CDigitalInputPoint {
    QEL_EXPRESSION_TYPE("DigitalInputPointThreadPreload");
    static constexpr std::uint32_t kHigh = 2;
    static constexpr std::uint32_t kZero = 4;
    static constexpr std::uint32_t kRising = 8;
    static constexpr std::uint32_t kFalling = 16;

    double compute() override;
    bool getValue(std::int32_t& value) override;

private:
    std::atomic<std::uint32_t> m_status{0};
    bool m_evaluated = false;
};

}  // namespace PFE
