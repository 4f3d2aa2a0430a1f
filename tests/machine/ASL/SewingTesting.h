// The main drive of the sewing tests: it records the moves it is told and answers them as the
// test says.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/UMSI/DriveMoveMessages.h"
#include "machine/ASL/CSewWithKmt.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace sewing_testing {

using ASL::CSewWithKmt;

// The main drive: every move as text with its serial number; answered with State 0 at once
// while autoAnswer is set (moves into a named window only), else by the test.
class ScriptedDrive : public UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver,
                      public UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastReceiver,
                      public UMSI::CMsgUMSResult::CMsgUMSResultSender,
                      public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                      public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    // Subscribed from construction on, so a request to change the securing stitches is recorded as
    // soon as the drive exists.
    ScriptedDrive() { PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(CSewWithKmt::kInsertSecuringStitches, true); }

    void receive(const UMSI::CMsgUMSMoveToWindow& m) override
    {
        note(m, m.getWindowName() + " " + fields(m));
    }
    void receive(const UMSI::CMsgUMSMoveToWindowFast& m) override
    {
        // Window, soft stop, direction, rotations and speed are followed by the window and the
        // speed of the deceleration. In kStartStitch, 160 is the speed and the final 100 the
        // deceleration speed.
        note(m, "fast " + m.getWindowName() + " " + fields(m) + " " + m.getDecelerationWindowName() + " " +
                    std::to_string(m.getDecelerationSpeed()));
    }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        const PARI::CVariant* value = m.getParameter()->getValue(PARI::CParameter::Default, false);
        std::lock_guard lock(m_mutex);
        // Only a value that is present and false gives " false"; a parameter without a default
        // value is recorded as " true".
        m_requests.push_back(std::to_string(m.getParameterId()) + (value != nullptr && !value->getBool() ? " false" : " true"));
    }
    // Answers the last move.
    void answer(std::int32_t state, std::int32_t reason = 0) { answerId(lastId(), state, reason); }
    // With the number given, a test can also answer a move that is not the last one.
    void answerId(std::uint32_t id, std::int32_t state, std::int32_t reason = 0)
    {
        UMSI::CMsgUMSResult::CMsgUMSResultSender::send(static_cast<std::int32_t>(id), state, std::uint32_t(0), reason);
    }
    void announce(std::int32_t id, bool value)
    {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(
            MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value))));
    }
    std::vector<std::string> moves()
    {
        std::lock_guard lock(m_mutex);
        return m_moves;
    }
    std::vector<std::string> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Stays 0 until the first move has been recorded.
    std::uint32_t lastId()
    {
        std::lock_guard lock(m_mutex);
        return m_lastId;
    }

    bool autoAnswer = true;

private:
    // A template, because both move messages offer the same getters and their texts must agree in
    // these four fields.
    template <class M>
    static std::string fields(const M& m)
    {
        return std::to_string(m.getSoftStop()) + " " + std::to_string(m.getDirection()) + " " + std::to_string(m.getRotations()) +
               " " + std::to_string(m.getSpeed());
    }
    void note(const MSGI::IMessage& m, const std::string& text)
    {
        {
            // The lock ends with this block, before the answer is sent: answer asks lastId, which
            // takes the same mutex, and a std::mutex must not be locked twice by one thread.
            std::lock_guard lock(m_mutex);
            m_moves.push_back(text);
            m_lastId = m.getSession();
        }
        // A leading space means an empty window name, and such a move is left unanswered. Fast
        // moves always pass this check, as their text begins with "fast".
        if (autoAnswer && text.find(' ') != 0) answer(0);
    }

    std::mutex m_mutex;
    std::vector<std::string> m_moves;
    std::vector<std::string> m_requests;
    std::uint32_t m_lastId = 0;
};

// Expected texts in the form that receive writes: window, soft stop, direction, rotations, speed.
// Any change to that form has to be made here too.
inline const std::string kRelease = "USCT_BigWindow 0 1 0 100";
inline const std::string kStartStitch = "fast USC_NeedleStopTop 1 1 1 160 ASL_NeedlePositionUp 100";
inline const std::string kNeedleUpDirect = "USC_NeedleStopTop 1 0 0 100";

}  // namespace sewing_testing
