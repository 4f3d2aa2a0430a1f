/*
 * Turns a configured class name into a new, still unconfigured tension mapping; the name must
 * match exactly, and an unknown one is traced and yields null.
 */
#include "machine/TTAVX1/CTension2StepperFactory.h"

#include "machine/TTAVX1/CTension2Stepper3Point.h"
#include "machine/TTAVX1/CTension2StepperKZ.h"
#include "machine/TTAVX1/CTension2StepperLinearBend.h"
#include "machine/TTAVX1/TraceChannel.h"

namespace TTAVX1 {

CTension2StepperFactory& CTension2StepperFactory::getInstance()
{
    // Never deleted, so the factory stays usable while other static objects are being destroyed.
    static CTension2StepperFactory* const factory = new CTension2StepperFactory;
    return *factory;
}

SERI::IComplexType* CTension2StepperFactory::create(const std::string& typeName)
{
    // Both entry points hand out the same kind of object, here seen through its serialisation
    // base.
    return createMapping(typeName);
}

ITension2StepperPosition* CTension2StepperFactory::createMapping(const std::string& typeName)
{
    if (typeName == CTension2StepperLinearBend::kClassName) return new CTension2StepperLinearBend;
    if (typeName == CTension2StepperKZ::kClassName) return new CTension2StepperKZ;
    if (typeName == CTension2Stepper3Point::kClassName) return new CTension2Stepper3Point;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Unknown tension mapping class: ", typeName);
    return nullptr;
}

}  // namespace TTAVX1
