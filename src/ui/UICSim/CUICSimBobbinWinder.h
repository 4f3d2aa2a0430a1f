// The physics of the emulated bobbin winder: while the winder motor runs and the bobbin holds
// some thread, it asks the emulator every second to raise the fill level by 0.2, up to 1.0 (at a
// full bobbin the request for 1.0 repeats until the motor stops). It follows the emulator items
// "BobbinWinderFillLevel" and "BobbinWinderMotor" through item models of its own and decides on
// each change of either: a fill level of 0 or less, or the motor at or below its range minimum,
// stops the timer; otherwise a stopped timer starts afresh. The level it raises is the one the
// emulator last reported.
//
// Built on the window thread, to which its timer and models are bound.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "ui/UICSim/CUICSimModelPFEItem.h"
#include "ui/UIF/CUIFModel.h"

namespace UICSim {

class CUICSimBobbinWinder : public UIF::CUIFModelCB, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr const char* kFillLevelItem = "BobbinWinderFillLevel";
    static constexpr const char* kMotorItem = "BobbinWinderMotor";
    static constexpr std::uint32_t kPeriodMs = 1000;
    static constexpr float kStep = 0.2f;

    CUICSimBobbinWinder();
    ~CUICSimBobbinWinder() override;
    CUICSimBobbinWinder(const CUICSimBobbinWinder&) = delete;
    CUICSimBobbinWinder& operator=(const CUICSimBobbinWinder&) = delete;

    void onModelChanged() override;
    void onTimer();
    void receive(const MSGI::CMsgTimer&) override { onTimer(); }

    bool isWinding() const { return m_running; }
    CUICSimModelPFEItem* getFillLevel() const { return m_fillLevel.get(); }
    CUICSimModelPFEItem* getMotor() const { return m_motor.get(); }

private:
    bool m_running = false;
    MMU::CRcPtr<CUICSimModelPFEItem> m_fillLevel;
    MMU::CRcPtr<CUICSimModelPFEItem> m_motor;
};

}  // namespace UICSim
