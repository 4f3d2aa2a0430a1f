// Brings the main shaft to rest at a defined position when an exception is raised while the
// position controller is busy with a move: for every exception of severity 1 or 2 it has the
// controller start its exception run and, at the first pass of "UMS_ExceptionStop" at no more
// than the exception speed + 50 rpm, stop it; a blocked drive (CQEL_MainDriveBlocked) stops it
// at once. Each time the controller is idle again the consumer checks and asserts the
// condition set "UMS" and keeps the answer's Ok, which the controller reads before a start.
#pragma once

#include <cstdint>

#include "commands/CCVI/ConditionSetMessages.h"
#include "framework/OXF/OMTableReactive.h"
#include "machine/UMS/CStepReactive.h"
#include "machine/UMS/CWindowCB.h"
#include "system/EXMI/CExceptionHandler.h"
#include "system/SYMI/CConfirmationToken.h"

namespace IOPI {
class IDigitalInput;
}

namespace UMS {

class CPositionController;

class CExceptionConsumer : public OXF::OMTableReactive<CExceptionConsumer, CStepReactive>,
                           public EXMI::CExceptionHandler,
                           public CWindowCB,
                           public CCVI::CMsgCCVCheckAndAssertConditionSet::CMsgCCVCheckAndAssertConditionSetSender,
                           public CCVI::CMsgCCVConditionSetResult::CMsgCCVConditionSetResultReceiver {
public:
    static constexpr const char* kStopWindow = "UMS_ExceptionStop";
    static constexpr const char* kConditionSet = "UMS";
    static constexpr std::uint32_t kSpeedMargin = 50;
    enum State { kRoot, kInActive, kActive, kInit, kWaitPosition };
    enum Event : std::int16_t {
        toActivate = 31000, toDeactivate = 31001, toResetException = 31002, toStartException = 31003
    };

    // On the controller's thread; finds the stop window and "diSpeed2" there.
    CExceptionConsumer(CPositionController* controller, std::uint32_t exceptionSpeed, OXF::OMThread* thread);
    ~CExceptionConsumer() override;

    // Registers the handler and starts; the token fails when the handler could not be
    // registered or the stop window is missing.
    void initialize(SYMI::CConfirmationTokenPtr token);
    void activate();
    void deactivate();
    bool isConditionSetOk() const { return m_conditionSetOk; }
    bool isStopping() const { return m_stopping; }
    void checkConditionSet();

    void onException(EXMI::IException& exception) override;
    void onQEL_MainDriveBlocked(EXMI::CQEL_MainDriveBlocked& exception) override;
    void onWindow(const std::string& windowName, bool inWindow, std::int32_t direction, std::int32_t windowTimeUs,
                  UMSI::CWindow2ReceiverList* targets) override;
    void receive(const CCVI::CMsgCCVConditionSetResult& result) override;
    using OXF::OMReactive::getThread;

private:
    struct CChart;

    bool isShaftInStopWindow() const;
    void stopController();
    // The statechart's actions.
    void startWaiting();
    void stopWaiting();

    bool m_conditionSetOk = true;
    std::uint32_t m_exceptionSpeed;
    bool m_stopping = false;
    CManager2Encoder* m_window = nullptr;
    CPositionController* m_controller;
    IOPI::IDigitalInput* m_speedInput = nullptr;
};

}  // namespace UMS
