// Publishes the shaft position while the drive is not driving toward a window: parameter 151
// (SRC_PPRINT_POSITION) in degrees, and, with the input "eDI_AbsoluteMachinePosition", its two
// low bits as parameters 146 and 147 (SRC_PPRINT_1, SRC_PPRINT_2). Each is published once at
// construction and then every 100 ms when it changed, from the first drive state other than 1
// until the next drive state 1.
#pragma once

#include <cstdint>

#include "framework/TCSI/CObservableValue.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace IOPI {
class IDigitalInput;
}

namespace UMS {

class CWindowEncoderManager;

class CPropagatePosParam : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                           public MSGI::CMsgTimer::CMsgTimerReceiver,
                           public UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver {
public:
    static constexpr std::int32_t kPositionId = 151;
    static constexpr std::int32_t kBit0Id = 146;
    static constexpr std::int32_t kBit1Id = 147;
    static constexpr std::uint32_t kPeriodMs = 100;

    // On the manager's thread; publishes the first values.
    explicit CPropagatePosParam(CWindowEncoderManager* manager);

    void publish();
    void receive(const MSGI::CMsgTimer& tick) override;
    void receive(const UMSI::CMsgUMSDriveState& state) override;

private:
    void publishBit(std::int32_t id, bool value, bool& last);

    bool m_force = true;
    TCSI::CObservableFloat m_degrees;
    bool m_bit0 = false;
    bool m_bit1 = false;
    std::int32_t m_position = 0;
    CWindowEncoderManager* m_manager;
    IOPI::IDigitalInput* m_absolute = nullptr;
};

}  // namespace UMS
