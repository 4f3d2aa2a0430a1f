// The detection of the attached presser foot ("PFRPelmo2_CPresserFootIdDetection"): while the
// foot is up it reads the foot-recognition signal "diLmsAbSignal" under the four settings of
// the select outputs "doLmsCdSignalSelect" and "doLmsLed2Select", one per timer tick, adds the
// readings with the weights 1, 4, 16 and 64 to the foot id, and publishes the optic id of the
// id's "Sensor2Id" row (the later of two matching rows) as QEL_PRESSER_FOOT_OPTIC_RECOGNIZED
// whenever the id changes. Without both outputs the id is the plain signal. With the foot down
// it only follows the drive; an installed stitch-regulator foot (state KMT, id 257) and
// required length measurement (state LMS, where a change of the signal publishes id 256) take
// precedence over reading.
//
// The statechart takes its events at once, from the message handlers; all on the recognition
// thread. The timer runs from the relations step on, with the configured period once the
// configuration is read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "commands/CMDI/TCmdReceiver.h"
#include "framework/OXF/OMTableReactive.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace IOPI {
class IDigitalInput;
class IDigitalOutput;
}  // namespace IOPI

namespace OXF {
class OMState;
}

namespace PFRPelmo2 {

class CSensor2Id;

class CPresserFootIdDetection : public OXF::OMTableReactive<CPresserFootIdDetection>,
                                public MSGI::CMsgTimer::CMsgTimerReceiver,
                                public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                                public SERI::IComplexType,
                                public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                                public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                                public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    static constexpr const char* kTypeName = "PFRPelmo2_CPresserFootIdDetection";
    static constexpr const char* kSignal = "diLmsAbSignal";
    static constexpr const char* kCdSelect = "doLmsCdSignalSelect";
    static constexpr const char* kLed2Select = "doLmsLed2Select";
    // The foot whose recommendation starts the length-measurement detection.
    static constexpr const char* kLengthMeasurementFoot = "LMS";
    static constexpr std::int32_t kLmsId = 256;
    static constexpr std::int32_t kKmtId = 257;

    enum State {
        kRoot, kDetection, kInit, kGet00, kGet01, kGet10, kGet11, kPresserfootDown, kDriveStopped, kDriveRunning,
        kLMS, kStartLMS, kRunLMS, kPolling, kIsLMS, kKMT
    };
    enum Event : std::int16_t {
        toEnterKMT = 31000,
        toEnterLMS = 31001,
        toEnterLMSDetection = 31002,
        toLeaveKMT = 31003,
        toLeaveIsLMS = 31004,
        toLeaveLMS = 31005,
        toLeaveLMSDetection = 31006,
        toPresserfootDown = 31007,
        toPresserfootUp = 31008,
        toStartMainDrive = 31009,
        toStopMainDrive = 31010,
        toTimer = 31011
    };

    CPresserFootIdDetection();
    ~CPresserFootIdDetection() override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    // The points and the subscriptions; false without the manager or the signal input.
    bool resolveRelations();
    // The stored object; false (an Error) also for a TimeoutMs not above 0.
    bool readConfiguration();
    // Prepares the points, sets the outputs low and starts the statechart; the token fails
    // when one of them does not succeed.
    virtual void initialize(SYMI::CConfirmationTokenPtr token);

    void receive(const MSGI::CMsgTimer& tick) override;
    void receive(const PARI::CMsgPARParameterChanged& changed) override;
    void receive(const PARI::CMsgPARChangeParameter& request) override;
    void onDriveState(const UMSI::CMsgUMSDriveState& state);

    // The optic id of the last id's row, announced; false (nothing sent) without a row.
    bool publishId();
    // The signal read with the outputs low differs from the previous poll's.
    bool hasInputChanged();


    std::int32_t getLastId() const { return m_lastId; }
    std::int32_t getTimeoutMs() const { return m_timeoutMs; }
    // Takes the row (instead of a stored table).
    void addRow(CSensor2Id* row) { m_rows.push_back(row); }

private:
    struct CChart;

    // The statechart's actions and guards: the four readings of the coded foot, the LMS and
    // KMT feet announced.
    void selectNone();
    void readFirst();
    void readSecond();
    void readThird();
    void readLastAndPublish();
    void resetPoll() { m_previousPoll = -1; }
    void announceLms();
    void endLms();
    void announceKmt();
    bool isFootUp() const { return m_footUp; }

    void take(Event event);
    std::int32_t readSignal();
    void select(bool cd, bool led2);
    bool hasBothOutputs() const { return m_cd != nullptr && m_led2 != nullptr; }
    void deleteRows();

    std::int32_t m_timeoutMs = 100;
    std::vector<CSensor2Id*> m_rows;
    std::int32_t m_lastId = -1;
    std::int32_t m_previousPoll = -1;
    bool m_footUp = true;
    std::int32_t m_reading = -1;
    bool m_timerRunning = false;
    IOPI::IDigitalInput* m_signal = nullptr;
    IOPI::IDigitalOutput* m_cd = nullptr;
    IOPI::IDigitalOutput* m_led2 = nullptr;
    CMDI::TCmdReceiver<UMSI::CMsgUMSDriveState, CPresserFootIdDetection> m_driveStates{*this, &CPresserFootIdDetection::onDriveState};
};

}  // namespace PFRPelmo2
