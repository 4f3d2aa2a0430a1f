// A sensor of the machine whose reading the machine software knows as a parameter, with no
// package of its own to publish it: the presser-foot lever is QEL_PRESSER_FOOT_IS_UP this way.
// The value of its input "Value" is sent as a change request of the parameter "ParameterId"
// (UnsignedInteger, a catalogue id; bool, long or float as the catalogue types it) at the start
// and after every change of the value, and again every half second until the parameter is
// announced with that value: a request made before the parameter's set serves it is not lost.
// Between changes it leaves the parameter alone, so what the display sets in the meantime
// stays until the sensor changes. Its own value is Value.
//
// It takes the emulator's ticks only while a request is due, and the announcements of its
// parameter on the thread that made it; both under the expression lock.
#pragma once

#include <cstdint>

#include "emulator/PFE/CExpressionBlocks.h"
#include "emulator/PFE/CMsgPFETick.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace PFE {

class CParameterSensor : public TBlock<1>,
                         public CMsgPFETick::CMsgPFETickReceiver,
                         public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                         public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    QEL_EXPRESSION_TYPE("ParameterSensor");
    CParameterSensor() : TBlock({"Value"}) {}
    double compute() override;
    void receive(const CMsgPFETick& tick) override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    // Ticks between two requests of one value.
    static constexpr std::int32_t kRetryTicks = 50;

protected:
    void resolveAttributes() override;

private:
    void request();

    std::int32_t m_parameterId = -1;
    // The value the parameter is to have, and whether its announcement is still awaited.
    double m_reading = 0.0;
    bool m_due = true;
    bool m_computed = false;
    std::int32_t m_wait = 0;
};

}  // namespace PFE
