/*
 * Turns timer ticks and window entries into a shaft speed. The tick handler paces the samples, the
 * window callback counts revolutions between them, and measure() joins that count with the
 * position difference into a distance. Revolution count, last position and last direction carry
 * over from one sample to the next, so each measurement also sets the start of the following
 * interval. Results reach CSpeedMsgHandler through ISpeedMeasureCB, which filters small changes
 * before sending them as a parameter.
 */
#include "machine/UMS/CSpeedMeasuring.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "machine/UMS/TraceChannel.h"
#include "parameters/PARI/CVariant.h"

namespace UMS {

CSpeedMeasuring::CSpeedMeasuring(std::uint32_t periodMs, ISpeedMeasureCB* callback, OXF::OMThread* thread)
    : OMReactive(thread), m_periodMs(periodMs), m_callback(callback)
{
    CWindowEncoderManager* manager = CWindowEncoderManager::getInstance(thread);
    QEL_ASSERT(manager != nullptr);
    setManager(manager);
    m_window = manager->getWindow(kWindowName);
    QEL_ASSERT(m_window != nullptr);
    // Position, direction and time stamp are read before the window registration and the timer
    // start, so the first interval has a complete starting point.
    m_positions = manager->getEncoderSize();
    m_lastDirection = manager->getDirection();
    std::int32_t position = 0;
    manager->getPosition(position);
    m_lastPosition = static_cast<std::uint32_t>(position);
    OSSI::IOSServiceMGR::getTimeStamp(m_stamps[0]);
    registerOnWindow(m_window, true, false);
    m_sampleIndex = 1;
    startPeriodic(kTimerMs);
}

CSpeedMeasuring::~CSpeedMeasuring()
{
    stop();
    // The window is touched only while its manager is still the current one.
    if (CWindowEncoderManager::isCurrent(getManager())) registerOnWindow(m_window, false, false);
    cancelEvents();
}

bool CSpeedMeasuring::canMeasure(OXF::OMThread* thread)
{
    CWindowEncoderManager* manager = CWindowEncoderManager::getInstance(thread);
    return manager != nullptr && manager->getEncoderSize() != 0 && manager->getWindow(kWindowName) != nullptr;
}

void CSpeedMeasuring::receive(const MSGI::CMsgTimer&)
{
    ++m_steps;
    // The test comes before the addition: ticks one to three raise the sum to 200, 400 and 600,
    // and the fourth measures, which gives 800 ms for a period of 500.
    if (m_accumulatedMs >= m_periodMs) {
        measure();
        m_accumulatedMs = 0;
    } else {
        m_accumulatedMs += kTimerMs;
    }
}

void CSpeedMeasuring::onWindow(const std::string&, bool inWindow, std::int32_t, std::int32_t, UMSI::CWindow2ReceiverList*)
{
    // Exits are ignored, so a pass through the window counts once in either direction. The count
    // may start at -1 or 1, left by the previous sample.
    if (inWindow) ++m_rotations;
}

// Revolutions are counted at the window's entries, which lie at the wrap of the position when
// the window starts at 0: an entry still queued when the sample is taken is counted now and
// taken back from the next interval, in either direction.
void CSpeedMeasuring::measure()
{
    CWindowEncoderManager& manager = *getManager();
    const std::int32_t direction = manager.getDirection();
    std::int32_t read = 0;
    manager.getPosition(read);
    auto position = static_cast<std::uint32_t>(read);
    // The two stamps take turns as start and end of an interval; the constructor filled entry 0,
    // so the first sample writes entry 1. The time between them is only traced, the speed uses the
    // timer steps.
    OSSI::TimeStamp& stamp = m_stamps[m_sampleIndex % 2];
    OSSI::IOSServiceMGR::getTimeStamp(stamp);
    const std::int32_t measureTimeUs = OSSI::IOSServiceMGR::getElapsedMicroseconds(m_stamps[(m_sampleIndex + 1) % 2], stamp);
    ++m_sampleIndex;

    const std::int64_t turn = m_positions;
    std::int64_t rotations = m_rotations;
    std::int64_t distance = 0;
    std::int32_t correction = 0;
    // (1, 1), (0, 1), (1, 0) and the same backward; standing or a reversal covers nothing.
    const bool forward = (m_lastDirection == 1 && direction >= 0) || (m_lastDirection == 0 && direction == 1);
    const bool backward = (m_lastDirection == -1 && direction <= 0) || (m_lastDirection == 0 && direction == -1);
    if (forward) {
        // The position is already inside the window but its entry has not been delivered. From 900
        // to 10 with 1000 positions, the count becomes 1 and the distance 110; the late entry then
        // lifts the next count from -1 to 0.
        if (position <= m_window->getStop() && !m_window->isInWindow()) {
            ++rotations;
            correction = -1;
        }
        // Without a wrap the count adds whole turns: 100 to 300 with one entry is 1200. After a
        // wrap one entry is already part of the difference: 900 to 100 with one entry is 200.
        distance = position > m_lastPosition ? std::int64_t(position) - m_lastPosition + turn * rotations
                                              : std::int64_t(position) + turn - m_lastPosition + (rotations - 1) * turn;
    } else if (backward) {
        // Going backward the window is entered at its stop, before the wrap at 0. While the shaft
        // is still inside, that entry is not yet a wrap, so it moves to the next interval.
        if (position <= m_window->getStop() && m_window->isInWindow()) {
            --rotations;
            correction = 1;
        }
        if (position == 0 && rotations > 0) position = m_positions;
        distance = position < m_lastPosition ? std::int64_t(m_lastPosition) - position + turn * rotations
                                              : std::int64_t(m_lastPosition) + turn - position + (rotations - 1) * turn;
    }
    const std::int64_t intervalMs = std::int64_t(m_steps) * kTimerMs;
    m_steps = 0;
    // Multiplying first in 64 bits keeps precision and avoids overflow: 200 positions of 1000 in
    // 800 ms give 15 rpm. The fraction is cut off.
    const std::int64_t speed = (distance > 0 && turn > 0 && intervalMs > 0) ? distance * 60000 / turn / intervalMs : 0;
    // A distance turns negative when the position steps back against the reported direction, for
    // example from 500 to 490 without an entry, which gives -10. The callback is then skipped and
    // the last speed stays.
    if (speed > kMaxSpeed || distance < 0) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Wrong Speed value: ",
                  static_cast<std::int32_t>(std::min<std::int64_t>(speed, 2147483647)));
    } else if (m_callback != nullptr) {
        m_lastSpeed = static_cast<std::int32_t>(speed);
        m_callback->onSpeed(m_lastSpeed);
    }
    if (m_lastSpeed >= 5) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "Drehzahl=", m_lastSpeed, " rpm",
                  " (iterations: ", static_cast<std::int32_t>(distance), " measuretime: ", measureTimeUs,
                  " actualPosition :", position, " position :", m_lastPosition, " actualRotations :",
                  static_cast<std::int32_t>(rotations));
    }
    m_lastDirection = direction;
    // Stores the position as read, since the local one may have been replaced by the encoder size.
    m_lastPosition = static_cast<std::uint32_t>(read);
    m_rotations = correction;
}

CSpeedMsgHandler::CSpeedMsgHandler(OXF::OMThread* thread) : m_thread(thread), m_speed("Speed (rpm)", traceChannel(), 0) {}

CSpeedMsgHandler::~CSpeedMsgHandler() = default;

bool CSpeedMsgHandler::initialize()
{
    // Checked first because the constructor of CSpeedMeasuring asserts the manager and the window.
    if (!CSpeedMeasuring::canMeasure(m_thread)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The window ", CSpeedMeasuring::kWindowName,
                  " is not defined: the shaft speed is not measured");
        return false;
    }
    m_measuring = std::make_unique<CSpeedMeasuring>(kPeriodMs, this, m_thread);
    publish(m_lastPublished);
    return true;
}

void CSpeedMsgHandler::onSpeed(std::int32_t rpm)
{
    m_speed.set(rpm);
    // A shaft that comes to a stand is told, also after a crawl within the dead band of 0.
    const bool stands = rpm == 0 && m_lastPublished != 0;
    // Compared with the last published speed, not the last measured one, so a slow drift still
    // gets out: after 100, 102 is held back and 103 is sent.
    if (stands || rpm > m_lastPublished + kDeadBand || rpm < m_lastPublished - kDeadBand) {
        publish(rpm);
        m_lastPublished = rpm;
    }
}

void CSpeedMsgHandler::publish(std::int32_t rpm)
{
    send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kSpeedId, new PARI::CVariant(rpm), new PARI::CVariant(std::int32_t(0)),
                                                            new PARI::CVariant(std::int32_t(9999)))));
}

}  // namespace UMS
