// The stitch regulation's link to two outside channels while one of its modes is active. In
// stitch-regulated sewing (parameter listening) it takes the change requests of
// KMT_SHOTMODE_IS_ENABLED (102: handed to the sewing statechart and the sensor-data query and
// confirmed by an announcement of the requested parameter) and KMT_INSERT_SECURING_STITCHES
// (292: the sewing statechart loads or clears its securing stitches). In the sensor test (bus
// listening) a service command of the message bus, whatever its code, starts the test. A
// shot mode announced at the start of sewing is withdrawn (102 without a value) when the
// listening stops. Requests without a value are ignored. The handlers run on its thread.
#pragma once

#include <cstdint>

#include "messaging/MSBI/CMsgBusClient.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

class CASLMsgBusClient : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                         public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                         public MSBI::CMsgBusClient {
public:
    static constexpr std::int32_t kShotModeIsEnabled = 102;
    static constexpr std::int32_t kInsertSecuringStitches = 292;

    // What the client hands on, to the main statechart, the sewing statechart and the
    // sensor-data query.
    class IMainStatechart {
    public:
        virtual ~IMainStatechart() = default;
        virtual void startKmtTest() = 0;
    };
    class ISewing {
    public:
        virtual ~ISewing() = default;
        virtual bool isShotModeEnabled() const = 0;
        virtual void setShotModeEnabled(bool enabled) = 0;
        virtual void setSecuringStitches(bool insert) = 0;
    };
    class ISensorData {
    public:
        virtual ~ISensorData() = default;
        virtual void setShotMode(bool on) = 0;
    };

    // On that worker thread (null or the framework main thread is a failed check).
    explicit CASLMsgBusClient(OXF::OMThread* thread);
    ~CASLMsgBusClient() override;

    std::string getName() const override { return "ASL"; }

    // Starts the statechart; the token fails when it cannot.
    void start(SYMI::CConfirmationTokenPtr token);
    static bool isBusAvailable();
    void startTestListening(SYMI::CConfirmationTokenPtr token);
    void startParameterListening(SYMI::CConfirmationTokenPtr token);
    void announceShotMode();
    void stopListening(SYMI::CConfirmationTokenPtr token);

    void setMainStatechart(IMainStatechart* main) { m_main = main; }
    void setSensorData(ISensorData* sensorData) { m_sensorData = sensorData; }
    void setSewing(ISewing* sewing) { m_sewing = sewing; }

    bool isListening() const { return m_listening; }
    bool isParameterListening() const { return m_parameterListening; }
    bool isShotModeAnnounced() const { return m_shotModeAnnounced; }

    void receive(const PARI::CMsgPARParameterChanged&) override {}
    void receive(const PARI::CMsgPARChangeParameter& request) override;
    void onMsgSrcCommand(const MSBI::CMsgSrcCommand& command) override;

private:
    void setShotMode(bool on);
    void announce(std::int32_t id, PARI::CVariant* value);

    bool m_listening = false;
    bool m_parameterListening = false;
    bool m_shotModeAnnounced = false;
    IMainStatechart* m_main = nullptr;
    ISewing* m_sewing = nullptr;
    ISensorData* m_sensorData = nullptr;
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender m_announcements;
};

}  // namespace ASL
