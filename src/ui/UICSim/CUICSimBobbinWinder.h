// The physics of the emulated bobbin winder: while the winder motor runs and the bobbin holds
// some thread, it asks the emulator every second to raise the fill level by 0.2, up to 1.0 (at a
// full bobbin the request for 1.0 repeats until the motor stops). It follows the emulator items
// "BobbinWinderFillLevel" and "BobbinWinderMotor" through item models of its own and decides on
// each change of either: a fill level of 0 or less, or the motor at or below its range minimum,
// stops the timer; otherwise a stopped timer starts afresh. The level it raises is the one the
// emulator last reported.
//
// Like a winder's stop, a full bobbin throws the winder's switch ("BobbinWinderSwitch") off:
// the first tick that finds the bobbin full asks for the switch at 0, and the motor stops. The
// switch and the display's winder flag (parameter 181, QEL_BOBBIN_WINDER_IS_ACTIVATED) are one
// state: a change of either, once both are known, asks for the other's change, so the display's
// bobbin button starts the winder and the winder's stop closes the display's winder window.
//
// Built on the window thread, to which its timer, models and receivers are bound.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICSim/CUICSimModelPFEItem.h"
#include "ui/UIF/CUIFModel.h"

namespace UICSim {

class CUICSimBobbinWinder : public UIF::CUIFModelCB,
                            public MSGI::CMsgTimer::CMsgTimerReceiver,
                            public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                            public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr const char* kFillLevelItem = "BobbinWinderFillLevel";
    static constexpr const char* kMotorItem = "BobbinWinderMotor";
    static constexpr const char* kSwitchItem = "BobbinWinderSwitch";
    static constexpr std::int32_t kWinderParameter = 181;
    static constexpr std::uint32_t kPeriodMs = 1000;
    static constexpr float kStep = 0.2f;

    CUICSimBobbinWinder();
    ~CUICSimBobbinWinder() override;
    CUICSimBobbinWinder(const CUICSimBobbinWinder&) = delete;
    CUICSimBobbinWinder& operator=(const CUICSimBobbinWinder&) = delete;

    void onModelChanged() override;
    void onTimer();
    void receive(const MSGI::CMsgTimer&) override { onTimer(); }
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    bool isWinding() const { return m_running; }
    CUICSimModelPFEItem* getFillLevel() const { return m_fillLevel.get(); }
    CUICSimModelPFEItem* getMotor() const { return m_motor.get(); }

private:
    // The switch as the emulator last reported it, against the display's flag.
    void followSwitch();

    bool m_running = false;
    MMU::CRcPtr<CUICSimModelPFEItem> m_fillLevel;
    MMU::CRcPtr<CUICSimModelPFEItem> m_motor;
    MMU::CRcPtr<CUICSimModelPFEItem> m_switch;
    // The switch's last reported state (false until the emulator reports it) and the flag's
    // last announced one.
    bool m_switchKnown = false;
    bool m_switchOn = false;
    bool m_flagKnown = false;
    bool m_flagOn = false;
};

}  // namespace UICSim
