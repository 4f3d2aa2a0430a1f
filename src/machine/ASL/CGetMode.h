// The mode query of the sensor foot: 'J', one byte per sensor ('p' bootloader, 'a'
// application, 'c' configuration). It reports the combined mode (the letter all answering
// sensors agree on, 0 when they disagree, 'u' when none gave one of the three) and finds out
// which sensors are there: a sensor that gives no known letter is switched off, announced as
// not installed (681 KMT_SENSOR_1_INSTALLED, 682 KMT_SENSOR_2_INSTALLED, with its half of the
// version record cleared) and listed for reactivation; at most every second run one listed
// sensor, the oldest, is switched on again. Outside the run mode Service the tenth miss of a
// sensor shows the help page "htm://m27.htm" (left) or "htm://m28.htm" (right) in a box of
// type 1, traces "Left KMT-Sensor does not work" (or Right) and ends its reactivation until
// the next change into Service, which lists every sensor again. The third answer time-out of
// a run parses what arrived. The run and miss counters belong to the class.
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "machine/ASL/CKmtCommand.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

namespace ASL {

class CKmtVersions;

class CGetMode : public CKmtCommand,
                 public UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender,
                 public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                 public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver {
public:
    static constexpr std::int32_t kSensor1Installed = 681;
    static constexpr std::int32_t kSensor2Installed = 682;
    static constexpr std::int32_t kMissesUntilMessage = 10;

    // On the stitch regulation's thread, with the reader's device set: every sensor of it is
    // announced as installed.
    CGetMode(CKMTReader* reader, CKMTWriter* writer, CKmtVersions* versions);

    void execute(IKMTFootCB* client, IKmtCommandExecutor* executor) override;
    void parseAnswer() override;
    void onAnswerTimeout() override;
    void resetCounters() override;
    void setSensorInstalled(std::int32_t index, bool installed);
    static bool isServiceMode();
    const std::vector<std::int32_t>& getReactivationList() const { return m_reactivation; }

    void receive(const MACI::CMsgMACSystemModeChanged& message) override;

    // For tests: the class's run and miss counters back to 0.
    static void resetClassCounters();

private:
    void list(std::int32_t index);
    void unlist(std::int32_t index);

    CKmtVersions* m_versions;
    std::vector<std::int32_t> m_reactivation;
    bool m_newRun = false;
    static std::int32_t s_runs;
    static std::int32_t s_misses[2];
};

}  // namespace ASL
