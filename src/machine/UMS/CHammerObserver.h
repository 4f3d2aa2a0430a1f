// Frees a main shaft that sticks in the window "UMS_ObserveHammer": while the drive asks for
// it (idle at 100 rpm or more), the observer checks the shaft position every "TimeoutMs" inside
// the window; an unchanged position starts the pulser (hammer mode), leaving the window stops
// it. Hammering longer than "TimeoutHammerMs" blocks the drive: CQEL_MainDriveBlocked
// ("Blocked in HammerMode"), MainDriveUnblocked (38) not fulfilled and "Main Motor Blocked:
// Blocked in Hammer Mode". CMsgUMSHammerForbid forbids hammering at any time; a request to
// observe meanwhile is kept. Stored as "UMS_CHammerObserver", nested in the drive's
// configuration, with its pulser chosen by type name (HammerPulsers.h).
//
// "InUse" without a pulser, and a pulser type the observer does not know, are configuration
// errors: an Error line and the observer stays passive, or the configuration step fails.
#pragma once

#include <cstdint>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "framework/OXF/OMTableReactive.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "interfaces/UMSI/DriveObserverMessages.h"
#include "machine/UMS/CStepReactive.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace IOPI {
class IMachinePosition;
}

namespace UMS {

class CDrive;
class IPulser;

class CHammerObserver : public OXF::OMTableReactive<CHammerObserver, CStepReactive>,
                        public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver,
                        public MSGI::CMsgTimer::CMsgTimerReceiver,
                        public SERI::IComplexType,
                        public SERI::IComplexTypeFactory,
                        public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender,
                        public UMSI::CMsgUMSHammerForbid::CMsgUMSHammerForbidReceiver {
public:
    static constexpr const char* kTypeName = "UMS_CHammerObserver";
    static constexpr const char* kWindowName = "UMS_ObserveHammer";
    static constexpr std::int32_t kUnblockedItem = 38;
    enum State {
        kRoot, kDeactivated, kForbiddenDeactivated, kForbiddenObserve, kObserve, kOutWindow, kIdle, kHammer, kHammerTimeOut
    };
    enum Event : std::int16_t {
        toForbid = 31000, toPermid = 31001, toStartObserve = 31002, toStopObserve = 31003, toTimer = 31004,
        toWindowEnter = 31005, toWindowLeave = 31006
    };

    // On the drive's thread; the statechart is not started.
    CHammerObserver(CDrive* drive, OXF::OMThread* thread);
    ~CHammerObserver() override;

    // After the configuration: the shaft's position point and the pulser; starts the chart.
    void initialize();
    // From the drive's states; nothing unless "InUse".
    void startObservation();
    void stopObservation();
    // Whether the position stood still since the last check.
    bool checkHammer();
    void reportBlocked();

    bool isInUse() const { return m_inUse; }
    IPulser* getPulser() const { return m_pulser; }

    SERI::IComplexType* create(const std::string& typeName) override;
    void receive(const UMSI::CMsgUMSPositionWindowReached& report) override;
    void receive(const UMSI::CMsgUMSHammerForbid& message) override;
    void receive(const MSGI::CMsgTimer& tick) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

    using OXF::OMReactive::getThread;

private:
    struct CChart;

    void readPosition(std::int32_t& into);
    // The statechart's actions.
    void startObserve();
    void stopObserve();
    void enterIdle();
    void leaveIdle();
    void startHammer();
    void stopHammer();

    bool m_inUse = false;
    std::uint32_t m_timeoutMs = 50;
    std::uint32_t m_timeoutHammerMs = 3000;
    IPulser* m_pulser = nullptr;
    std::uint16_t m_objectId = 1;
    std::int32_t m_currentPosition = 0;
    std::int32_t m_lastPosition = 0;
    CDrive* m_drive;
    IOPI::IMachinePosition* m_position = nullptr;
};

}  // namespace UMS
