// Makes the tension mapping that the handler's configuration names: "Tension2StepperLinearBend",
// "Tension2StepperKZ" or "Tension2Stepper3Point". One instance for the process, made on first
// use; any other name makes nothing (an Error on "TTAVX1"), so that a bad configuration fails
// its configuration step.
#pragma once

#include "serialisation/SERI/IComplexTypeFactory.h"

namespace TTAVX1 {

class ITension2StepperPosition;

class CTension2StepperFactory : public SERI::IComplexTypeFactory {
public:
    static CTension2StepperFactory& getInstance();

    // A new mapping owned by the caller, or none.
    SERI::IComplexType* create(const std::string& typeName) override;
    ITension2StepperPosition* createMapping(const std::string& typeName);

private:
    CTension2StepperFactory() = default;
};

}  // namespace TTAVX1
