// The shaft speed from the encoder: CSpeedMeasuring samples the position every 800 ms (a
// 200 ms timer and a period of 500 ms), counts whole revolutions by the entries into the
// window "MMP_SpeedMeasuring" and reports the speed in rpm of the distance covered between
// two samples, over the time the timer counted between them. A speed above 5000 rpm is traced
// and dropped. CSpeedMsgHandler publishes each speed that moved by more than 2 rpm, and the
// stand (0) after any other speed, as parameter 158 (QEL_CURRENT_SPEED) and shows it as the
// observable "Speed (rpm)".
#pragma once

#include <cstdint>
#include <memory>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMReactive.h"
#include "framework/TCSI/CObservableValue.h"
#include "machine/UMS/CWindowCB.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace UMS {

class CManager2Encoder;

class ISpeedMeasureCB {
public:
    virtual ~ISpeedMeasureCB() = default;
    virtual void onSpeed(std::int32_t rpm) = 0;
};

class CSpeedMeasuring : public OXF::OMReactive, public CWindowCB, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr const char* kWindowName = "MMP_SpeedMeasuring";
    static constexpr std::uint32_t kTimerMs = 200;
    static constexpr std::int32_t kMaxSpeed = 5000;

    // On the encoder-window manager's thread, whose manager defines the window (see
    // canMeasure); registers on the window and starts the timer.
    CSpeedMeasuring(std::uint32_t periodMs, ISpeedMeasureCB* callback, OXF::OMThread* thread);
    ~CSpeedMeasuring() override;

    // Whether the manager of the thread defines the window.
    static bool canMeasure(OXF::OMThread* thread);

    void receive(const MSGI::CMsgTimer& tick) override;
    void onWindow(const std::string& windowName, bool inWindow, std::int32_t direction, std::int32_t windowTimeUs,
                  UMSI::CWindow2ReceiverList* targets) override;
    void measure();
    std::int32_t getLastSpeed() const { return m_lastSpeed; }
    using OXF::OMReactive::getThread;

private:
    std::int32_t m_rotations = 0;
    std::uint32_t m_accumulatedMs = 0;
    // The timer's steps since the last measurement.
    std::uint32_t m_steps = 0;
    std::int32_t m_lastDirection = 0;
    std::uint32_t m_positions = 0;
    std::int32_t m_sampleIndex = 0;
    std::uint32_t m_periodMs;
    std::int32_t m_lastSpeed = 0;
    OSSI::TimeStamp m_stamps[2] = {0, 0};
    std::uint32_t m_lastPosition = 0;
    CManager2Encoder* m_window = nullptr;
    ISpeedMeasureCB* m_callback;
};

class CSpeedMsgHandler : public ISpeedMeasureCB, public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    static constexpr std::int32_t kSpeedId = 158;
    static constexpr std::uint32_t kPeriodMs = 500;
    static constexpr std::int32_t kDeadBand = 2;

    explicit CSpeedMsgHandler(OXF::OMThread* thread);
    ~CSpeedMsgHandler() override;

    // Creates the measuring and publishes 0; false (with an Error, and no measuring) when the
    // encoder windows do not define "MMP_SpeedMeasuring".
    bool initialize();
    void onSpeed(std::int32_t rpm) override;
    CSpeedMeasuring* getMeasuring() const { return m_measuring.get(); }

private:
    void publish(std::int32_t rpm);

    std::int32_t m_lastPublished = 0;
    OXF::OMThread* m_thread;
    TCSI::CObservableLong m_speed;
    std::unique_ptr<CSpeedMeasuring> m_measuring;
};

}  // namespace UMS
