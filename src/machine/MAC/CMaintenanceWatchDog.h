// The maintenance watchdog, the stored object "MAC_CMaintenanceWatchDog": once per run of the
// program it compares the stitches since the last service and lubrication (parameters 491 and
// 490, as the machine observer announced them) with their intervals and, when one is past due,
// announces by how many stitches (252 "QEL_STITCHES_OVER_MAINTENANCE" or 254
// "QEL_STITCHES_OVER_LUBRICATION"). A warning repeats at the next starts up to its limit; then
// the threshold moves one interval on. The warning counts live in the stored object.
//
// A limit of 0 sets no limit: the warning comes at every start past the first interval.
#pragma once

#include <cstdint>

#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"

namespace MAC {

class CMaintenanceWatchDog : public SERI::IComplexType, public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    static constexpr const char* kClassName = "MAC_CMaintenanceWatchDog";
    static constexpr std::int32_t kStitchesSinceLubrication = 490;
    static constexpr std::int32_t kStitchesSinceMaintenance = 491;
    static constexpr std::int32_t kStitchesOverMaintenance = 252;
    static constexpr std::int32_t kStitchesOverLubrication = 254;

    struct CFigures {
        std::uint32_t lubricationStitchInterval = 180000;
        std::uint32_t lubricationWarningCount = 0;
        std::uint32_t lubricationWarningLimit = 3;
        std::uint32_t serviceStitchInterval = 2000000;
        std::uint32_t serviceWarningCount = 0;
        std::uint32_t serviceWarningLimit = 3;
        bool operator==(const CFigures&) const = default;
    };

    const char* getName() const override { return kClassName; }
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    void serialize(SERI::ISerContext& context) override;

    // The stored object through the persistence manager; without one stored the defaults stay.
    bool readConfiguration();
    // The warning decision, at most once per object.
    void check();

    CFigures& figures() { return m_figures; }
    const CFigures& figures() const { return m_figures; }

private:
    // The stitches by which a figure is over its current threshold (signed 32-bit, wrapping).
    static std::int32_t overThreshold(std::int32_t stitches, std::uint32_t count, std::uint32_t limit,
                                      std::uint32_t interval);
    void announce(std::int32_t id, std::int32_t value);
    void store();

    std::uint16_t m_objectId = 1;
    CFigures m_figures;
    bool m_done = false;
};

}  // namespace MAC
