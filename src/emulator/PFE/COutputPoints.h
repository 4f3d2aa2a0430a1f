// The emulated outputs that machine packages write: input expressions of the network with the
// attributes "PointId", "Description" (Text), "RangeMin", "RangeMax" (UnsignedInteger) and
// "InitialValue" (Float; the stored value wins when there is one). A write takes its 32-bit
// value as unsigned (0xFFFFFFFF is 4294967295) and propagates it through everything that
// depends on the output, on the writer's thread, before it returns.
//
// CIicDeviceOutputPoint is the base of the emulated IIC devices: an IIC point with the
// identity's "PointId" and "Description" whose value is 0; the addressed transfers are the
// device's.
#pragma once

#include <cstdint>

#include "emulator/PFE/CEmulatedPoint.h"
#include "emulator/PFE/CInputExpression.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIicDevice.h"

namespace PFE {

class CDigitalOutputPoint : public TNumericPoint<CInputExpression, IOPI::IDigitalOutput> {
    QEL_EXPRESSION_TYPE("DigitalOutputPoint");
    bool setValue(std::uint32_t value) override;
    using CInputExpression::setValue;
};

class CAnalogOutputPoint : public TNumericPoint<CInputExpression, IOPI::IAnalogOutput> {
    QEL_EXPRESSION_TYPE("AnalogOutputPoint");
    bool setValue(std::uint32_t value) override;
    using CInputExpression::setValue;
};

// The expression half of a device without a value of its own.
class CDeviceExpression : public CExpression {
public:
    void resolve() override {}
    double compute() override { return 0.0; }
};

class CIicDeviceOutputPoint : public TEmulatedPoint<CDeviceExpression, CIOPoint, IOPI::IIicDevice> {};

}  // namespace PFE
