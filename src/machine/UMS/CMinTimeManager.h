// The minimum window times of the drive. A window with a minimum time turns it into a
// maximum speed; the manager hands the position controller the smallest maximum speed of the
// active windows (never below "MinSpeed"), delays every start while the shaft stands in
// windows with a minimum time (by the longest of them, at most "TimeoutMs": a start not let
// through by then is refused), and gives every window whose maximum speed lies below
// "MinSpeed" a temporary stop: each time the shaft reaches that window the speed limit drops
// to 0 for the window's minimum time. Stored as "UMS_CMinTimeManager"; one per system, on the
// drive's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/OXF/OMTableReactive.h"
#include "framework/TCSI/CObservableValue.h"
#include "machine/UMS/CMinTimeCB.h"
#include "machine/UMS/CStepReactive.h"
#include "machine/UMS/CWindowCB.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "serialisation/SERI/IComplexType.h"

namespace IOPI {
class IDigitalOutput;
}

namespace UMS {

class CPositionController;

class CMinTimeManager : public OXF::OMTableReactive<CMinTimeManager, CStepReactive>, public CMinTimeCB, public SERI::IComplexType {
public:
    static constexpr const char* kTypeName = "UMS_CMinTimeManager";
    static constexpr std::int32_t kNoLimit = 2147483647;
    static constexpr std::int32_t kTickMs = 10;
    enum State { kRoot, kWaitForStart, kCheckTimeOut, kCheckWait, kCount };
    enum Event : std::int16_t { toCancelStart = 31000, toNewWindow = 31001, toWantStart = 31002 };

    class CTempStopControl;

    // On its thread; the statechart is not started.
    explicit CMinTimeManager(OXF::OMThread* thread);
    ~CMinTimeManager() override;

    // "UMS_CMinTimeManager"; the defaults stay when nothing is stored. Always true.
    bool readConfiguration();
    void setPositionController(CPositionController* controller) { m_controller = controller; }
    void setTimingOutput(IOPI::IDigitalOutput* output) { m_timingOutput = output; }

    // The position controller's start check and its cancellation.
    void wantStart();
    void cancelStart();

    void onNewTimeSet(CManager2Encoder* window) override;
    void addWindow(CManager2Encoder* window) override;
    void removeWindow(CManager2Encoder* window) override;

    // Holds the shaft while a temporary stop is set, else hands on the computed limit.
    void resetTempStop();
    // The smallest maximum speed of the windows, never below MinSpeed; no limit without one.
    std::int32_t calcMaxSpeed(std::int32_t& speed, bool& useBrake);
    void computeWaitTime();
    void extendWaitTime(std::uint32_t ms);
    // The speed limit 0 with the brake (a temporary stop holds the shaft).
    void holdShaft();

    std::uint32_t getMinSpeed() const { return m_minSpeed; }
    std::uint32_t getTimeoutMs() const { return m_timeoutMs; }
    std::uint32_t getWaitTimeMs() const { return m_waitTimeMs; }
    std::uint32_t getElapsed() const { return m_elapsed; }
    std::int32_t getMaxCalculationTimeUs() const { return m_maxCalculationTimeUs; }
    const std::vector<CManager2Encoder*>& getWindowList() const { return m_windows; }
    const std::vector<std::unique_ptr<CTempStopControl>>& getTempStops() const { return m_tempStops; }

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;

    CTempStopControl* findTempStop(const CManager2Encoder* window) const;

    // The statechart's actions.
    void scheduleCheck();
    void scheduleWait();
    void scheduleTick();
    void cancelCheck();
    void cancelWait();
    void cancelTick();
    void clearElapsed() { m_elapsed = 0; }
    void countTick() { m_elapsed += kTickMs; }
    // By the new window's minimum time, which the event carries in ms.
    void extendByWindow();
    void refuseStart();
    void acceptStart();

    std::int32_t m_maxCalculationTimeUs = 0;
    std::uint32_t m_minSpeed = 70;
    std::uint32_t m_timeoutMs = 5000;
    std::uint32_t m_elapsed = 0;
    std::uint32_t m_waitTimeMs = 0;
    std::uint16_t m_objectId = 1;
    CManager2Encoder* m_limitingWindow = nullptr;
    std::vector<CManager2Encoder*> m_windows;
    std::vector<std::unique_ptr<CTempStopControl>> m_tempStops;
    CPositionController* m_controller = nullptr;
    IOPI::IDigitalOutput* m_timingOutput = nullptr;
    TCSI::CObservableLong m_calculationTime;
    TCSI::CObservableLong m_speedLimit;
    OXF::IOxfTimeout* m_checkTimeout = nullptr;
    OXF::IOxfTimeout* m_waitTimeout = nullptr;
    OXF::IOxfTimeout* m_tickTimeout = nullptr;
};

// Holds the shaft in one slow window for the window's minimum time each time it gets there.
class CMinTimeManager::CTempStopControl : public OXF::OMTableReactive<CTempStopControl, CStepReactive>,
                                           public CWindowCB,
                                           public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    enum State { kRoot, kWaitMinTime, kWaitForWindow };
    enum Event : std::int16_t { toTimeOut = 31000, toWindowReached = 31001 };

    // Registers on the window and starts: held at once when the shaft is in it.
    CTempStopControl(CMinTimeManager& manager, CManager2Encoder& window, OXF::OMThread* thread);
    ~CTempStopControl() override;

    bool isTempStopSet() const;
    CManager2Encoder* getWindow() const { return &m_window; }
    std::uint32_t getWaitTimeMs() const { return m_waitTimeMs; }

    void onWindow(const std::string& windowName, bool inWindow, std::int32_t direction, std::int32_t windowTimeUs,
                  UMSI::CWindow2ReceiverList* targets) override;
    void receive(const MSGI::CMsgTimer& tick) override;
    using OXF::OMReactive::getThread;

private:
    struct CChart;

    void setTempStop();
    void releaseTempStop();
    bool isWindowReached() const;

    std::uint32_t m_waitTimeMs;
    bool m_set = false;
    CManager2Encoder& m_window;
    CMinTimeManager& m_manager;
};

}  // namespace UMS
