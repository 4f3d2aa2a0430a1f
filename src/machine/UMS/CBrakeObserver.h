// Guards the main-motor brake against overheating: the brake pulse control adds the time the
// brake was on, tick by tick, into one-second slots; once a second the observer sums the last
// "ObservingTimeS" slots and, when the sum first exceeds "MaxBrakeTimeMs", raises
// CQEL_MainDriveBlocked("Brake OverHeat") and traces "Main Motor Blocked: Brake Overheat".
// While the overheat lasts every drive state raises it again; it ends once the sum is back at
// the limit or below. Stored as "UMS_CBrakeObserver" (nested in the drive's configuration).
#pragma once

#include <cstdint>
#include <vector>

#include "framework/TCSI/CObservableValue.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "serialisation/SERI/IComplexType.h"

namespace UMS {

class CBrakeObserver : public MSGI::CMsgTimer::CMsgTimerReceiver,
                       public UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver,
                       public SERI::IComplexType {
public:
    static constexpr const char* kTypeName = "UMS_CBrakeObserver";
    static constexpr std::int32_t kDefaultMaxBrakeTimeMs = 30000;
    static constexpr std::int32_t kSlotCount = 1000;
    static constexpr std::uint32_t kTimerMs = 1000;

    // On the drive's thread; starts the one-second timer and takes drive states.
    CBrakeObserver();

    void addBrakeTime(std::int32_t ms) { m_slots[static_cast<std::size_t>(m_index)] += ms; }
    void onTimer();
    void reportOverheat();
    // "ObservingTimeS" from 1 to the number of slots; otherwise an Error line and false.
    bool isConfigurationValid() const;

    bool isOverheated() const { return m_overheated; }
    std::int32_t getSum() const { return m_sum.get(); }

    void receive(const MSGI::CMsgTimer& tick) override;
    void receive(const UMSI::CMsgUMSDriveState& state) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

private:
    // The slots summed: "ObservingTimeS" kept within the slots there are.
    std::int32_t observedSlots() const;

    std::int32_t m_maxBrakeTimeMs = kDefaultMaxBrakeTimeMs;
    std::int32_t m_observingTimeS = kSlotCount;
    bool m_log = false;
    std::vector<std::int32_t> m_slots;
    std::int32_t m_index = 0;
    bool m_overheated = false;
    std::uint16_t m_objectId = 1;
    TCSI::CObservableLong m_sum;
};

}  // namespace UMS
