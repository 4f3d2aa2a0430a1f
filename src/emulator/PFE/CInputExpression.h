// The expression whose value is set from outside: by a machine package writing an emulated
// output, by the stepper emulation or by a person through an input item. It starts from its
// attribute "InitialValue" (Float), or from the value stored in the registry when there is
// one, and stores its current value there on CMsgPFESaveItemValues (served on the thread that
// made it, the emulator's).
#pragma once

#include "emulator/PFE/CExpression.h"
#include "emulator/PFEI/CMsgPFESaveItemValues.h"

namespace PFE {

class CInputExpression : public CExpression, public PFEI::CMsgPFESaveItemValues::CMsgPFESaveItemValuesReceiver {
public:
    bool isInput() const override { return true; }
    void resolve() override;
    double compute() override { return m_value; }
    void receive(const PFEI::CMsgPFESaveItemValues& message) override;

    // Stores the value and propagates the change, both under the expression lock, on the
    // calling thread.
    void setValue(double value);

private:
    double m_value = 0.0;
};

}  // namespace PFE
