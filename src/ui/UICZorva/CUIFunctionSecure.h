// The securing-stitches function: a short press turns the shaft by one stitch to the needle-up
// window; a press held past 700 ms sews the further securing stitches of parameter 579 and stops
// the needle as parameter 260 says. Around the motion the presser foot goes down and up again
// and the manual speed sensor is blocked (MSS results 9, then 0 and 10). Without further
// stitches (579 unset or at most 1) a held press ends as after a motion once the first stitch is
// done. Lives on the given thread (the window thread).
#pragma once

#include <cstdint>
#include <string>

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMTableReactive.h"
#include "interfaces/MSSI/SpeedSensorMessages.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "ui/UICZorva/CUIFunction.h"

namespace UICZorva {

struct evUICSecureStart : OXF::OMEventOf<6407> {};
struct evUICSecureDone : OXF::OMEventOf<6408> {};
struct evUICSecureStop : OXF::OMEventOf<6409> {};

class CUIFunctionSecure : public OXF::OMTableReactive<CUIFunctionSecure>,
                          public CUIFunction,
                          public UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastSender,
                          public UMSI::CMsgUMSResult::CMsgUMSResultReceiver,
                          public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                          public MSSI::CMsgMSSResult::CMsgMSSResultSender {
public:
    enum State { kRoot, kIdle, kOneStitch, kTurning, kTurned, kSecuringStitches, kFunctionReleased };

    static constexpr std::int32_t kNeedleStopIsUp = 260;
    static constexpr std::int32_t kSecuringStitchAmount = 579;
    static constexpr std::uint32_t kSafetyLookMs = 20;
    static constexpr int kSafetyLooks = 15;

    explicit CUIFunctionSecure(OXF::OMThread* thread);
    ~CUIFunctionSecure() override;

    void onPressed(std::int32_t& source) override;
    void onReleased(std::int32_t& source) override;
    void onUMSResult(const UMSI::CMsgUMSResult& result);
    void receive(const UMSI::CMsgUMSResult& result) override { onUMSResult(result); }
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;
    using OMTableReactive::isIn;

private:
    struct CChart;

    bool isNeedleStopUp() const;
    void moveStitches(std::uint32_t rotations, bool needleUp);
    // The statechart's actions.
    void blockAndLowerFoot();
    void endMotion(bool raiseFoot);
    void endWithFootUp();
    void endSecuringStitches();
    void scheduleHold();
    void cancelHold();
    void turnOneStitch();
    void markFirstStitchDone();
    void sewFurtherStitches();

    std::uint32_t m_holdTimeMs = 700;
    std::uint32_t m_speed = 250;
    bool m_softStop = false;
    std::string m_needleTopWindow = "USC_NeedleStopTop";
    std::string m_needleBottomWindow = "USC_NeedleStopBottom";
    OXF::IOxfTimeout* m_timeout = nullptr;
    // Whether the first stitch was done when the hold time ran out.
    bool m_firstStitchDone = false;
};

}  // namespace UICZorva
