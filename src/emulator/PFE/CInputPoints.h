// The emulated inputs that machine packages read: each shows the value of its nested
// expression "Value" and has the attributes "PointId", "Description" (Text), "RangeMin" and
// "RangeMax" (UnsignedInteger). A read takes no lock and never recomputes: it answers the value
// the last change left (see pointValue in CIOPoint.h for the conversion).
//
//     DigitalInputPoint                calls its interrupt callback after every change of the
//                                      value (not for the first value)
//     DigitalInputPointWithAutoDelete  "AutoDeleteMask" (UnsignedInteger): bits of the mask
//                                      that were 1 since the last read read as 1 once; no
//                                      interrupt
//     AnalogInputPoint                 the mode of a read is ignored
//
// The callback runs inside the change, on the thread that made it, under the expression lock;
// it is set and removed under that lock too, so once removeInterruptCB has returned it is not
// called any more.
#pragma once

#include <atomic>
#include <cstdint>

#include "emulator/PFE/CEmulatedPoint.h"
#include "emulator/PFE/COutputExpression.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"

namespace IOPI {
class IInterruptCB;
}

namespace PFE {

class CDigitalInputPoint : public TNumericPoint<COutputExpression, IOPI::IDigitalInput> {
    QEL_EXPRESSION_TYPE("DigitalInputPoint");
    bool getValue(std::int32_t& value) override;
    bool setInterruptCB(IOPI::IInterruptCB* callback) override;
    void removeInterruptCB(IOPI::IInterruptCB* callback) override;
    void onValueChanged(double value) override;

private:
    IOPI::IInterruptCB* m_callback = nullptr;
};

class CDigitalInputPointWithAutoDelete : public CDigitalInputPoint {
    QEL_EXPRESSION_TYPE("DigitalInputPointWithAutoDelete");
    void resolve() override;
    bool getValue(std::int32_t& value) override;
    void onValueChanged(double value) override;

private:
    std::uint32_t m_mask = 0;
    // ORed under the expression lock, taken by a read at once.
    std::atomic<std::uint32_t> m_latched{0};
};

class CAnalogInputPoint : public TNumericPoint<COutputExpression, IOPI::IAnalogInput> {
    QEL_EXPRESSION_TYPE("AnalogInputPoint");
    bool getValue(std::int32_t& value, std::int32_t mode) override;
};

}  // namespace PFE
