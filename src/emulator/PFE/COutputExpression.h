// The expression that shows the value of one input of the network, its nested expression
// "Value", to the outside: to machine packages reading emulated inputs, or to a person
// through an output item. A deriving class reports changes in onValueChanged.
#pragma once

#include "emulator/PFE/CExpression.h"

namespace PFE {

class COutputExpression : public CExpression {
public:
    void resolve() override { m_input = takeInput("Value"); }
    double compute() override { return m_input->getValue(); }

private:
    CExpression* m_input = nullptr;
};

}  // namespace PFE
