/*
 * Totals the brake-on time over a ring of one-second slots and reports an overheat. Between two
 * ticks addBrakeTime fills the current slot; a tick sums the observed slots, moves to the next
 * one, clears it and then compares the sum with the limit. The flag set there makes the
 * drive-state receiver repeat the report.
 */
#include "machine/UMS/CBrakeObserver.h"

#include <algorithm>
#include <numeric>

#include "machine/UMS/DriveBlocked.h"
#include "machine/UMS/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace UMS {

// The drive-state subscription waits for the body, when the slots and the flag exist. The slots
// are sized from the default of 1000, before any configuration is read, and are not resized later.
CBrakeObserver::CBrakeObserver()
    : UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver(NotSubscribed{}),
      m_slots(static_cast<std::size_t>(m_observingTimeS), 0),
      m_sum("BrakeTime (ms/ObsTime)", brakeObserverChannel(), 0)
{
    UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver::subscribe();
    startPeriodic(kTimerMs);
}

void CBrakeObserver::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "MaxBrakeTimeMs", m_maxBrakeTimeMs);
    SERI::stream(context, "ObservingTimeS", m_observingTimeS);
    SERI::stream(context, "Log", m_log);
}

bool CBrakeObserver::isConfigurationValid() const
{
    if (m_observingTimeS >= 1 && m_observingTimeS <= static_cast<std::int32_t>(m_slots.size())) return true;
    QEL_TRACE(brakeObserverChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, ": ObservingTimeS ",
              m_observingTimeS, " lies outside 1 to ", static_cast<std::int32_t>(m_slots.size()));
    return false;
}

std::int32_t CBrakeObserver::observedSlots() const
{
    return std::clamp(m_observingTimeS, 1, static_cast<std::int32_t>(m_slots.size()));
}

void CBrakeObserver::receive(const MSGI::CMsgTimer&)
{
    onTimer();
}

void CBrakeObserver::onTimer()
{
    const std::int32_t observed = observedSlots();
    const std::int32_t sum = std::accumulate(m_slots.begin(), m_slots.begin() + observed, 0);
    m_sum.set(sum);
    // With three observed slots the index runs 0, 1, 2, 0. The slot entered holds the oldest
    // second, already part of this sum, and is cleared for reuse. The >= also catches an index
    // left beyond a window that has since become shorter.
    if (m_index >= observed - 1) {
        m_index = 0;
        QEL_TRACE(brakeObserverChannel(), TCSI::Level::Info, TCSI::Category::Default, "BrakeTime: ", sum, ", ",
                  m_observingTimeS);
    } else {
        ++m_index;
    }
    m_slots[static_cast<std::size_t>(m_index)] = 0;
    if (sum > m_maxBrakeTimeMs) {
        // Reports on the change only: with a limit of 30000, a sum of 30000 is still accepted and
        // 30001 reports once.
        if (!m_overheated) {
            m_overheated = true;
            reportOverheat();
        }
    } else {
        m_overheated = false;
    }
}

void CBrakeObserver::receive(const UMSI::CMsgUMSDriveState&)
{
    if (m_overheated) reportOverheat();
}

void CBrakeObserver::reportOverheat()
{
    raiseDriveBlocked("Brake OverHeat");
    QEL_TRACE(brakeObserverChannel(), TCSI::Level::Error, TCSI::Category::Default, "Main Motor Blocked: Brake Overheat");
}

}  // namespace UMS
