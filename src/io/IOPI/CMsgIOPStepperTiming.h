// The step times of one computed stepper motion: the stepper's name and one time per step, in
// µs. Sent by the diagnostic stepper for every motion it prepares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

class CMsgIOPStepperTiming : public MSGI::TMessage<CMsgIOPStepperTiming> {
    QEL_MESSAGE(CMsgIOPStepperTiming);

    CMsgIOPStepperTiming() = default;
    CMsgIOPStepperTiming(const std::string& stepperName, const std::vector<std::uint16_t>& steppingTimesUs)
        : m_stepperName(stepperName), m_steppingTimesUs(steppingTimesUs)
    {
    }

    const std::string& getStepperName() const { return m_stepperName; }
    const std::vector<std::uint16_t>& getSteppingTimesUs() const { return m_steppingTimesUs; }

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "StepperName", m_stepperName);
        SERI::stream(c, "SteppingTimesUs", m_steppingTimesUs);
    }

private:
    std::string m_stepperName;
    std::vector<std::uint16_t> m_steppingTimesUs;
};

}  // namespace IOPI
