// Script commands that play either side of the speed sensor's exchange with the run control:
// answer a request (CCmdMSSTest), wait for a sensor state (CCmdMSSGet), hold while it stays
// (CCmdMSSWait), answer the last request (CCmdMSSResult), store the next state change in
// session variables, and calibrate one end of the start/stop unit's speed slider.
//
// CCmdMSSGet, CCmdMSSWait, CCmdMSSResult and CCmdMSSGetStateChangeToVariable share the session's
// CMSSCmdContext: it receives the requests on the session's thread, keeps the last one's serial
// number for the answers and tells its one registered command. A command is registered only
// while it runs, so a late request never reaches a command that ended or was deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/TContextCmd.h"
#include "interfaces/MSSI/SpeedSensorMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"

namespace MSSI {

class IMSSCmdContextCB {
public:
    virtual ~IMSSCmdContextCB() = default;
    virtual void onSetReceived(std::int32_t state, std::int32_t value, std::int32_t serial) = 0;
};

class CMSSCmdContext : public CMDI::TCallbackContext<IMSSCmdContextCB>,
                       public CMsgMSSResult::CMsgMSSResultSender,
                       public CMsgMSSSet::CMsgMSSSetReceiver {
public:
    // Unsubscribed (CCmdSession::getContext subscribes it).
    CMSSCmdContext() : CMsgMSSSet::CMsgMSSSetReceiver(NotSubscribed{}) {}

    static std::int32_t getLastState() { return CMsgMSSSet::getLastState(); }
    static std::int32_t getLastValue() { return static_cast<std::int32_t>(CMsgMSSSet::getLastValue()); }
    // A result for the last request received (Id 0 before any).
    void sendResult(std::int32_t state);
    void receive(const CMsgMSSSet& message) override;

private:
    std::uint32_t m_lastSerial = 0;
};

// Answers the first request with State by its own code; then, by WaitMs, succeeds (0), sends
// Result WaitMs later and succeeds (above 0), or goes on answering (below 0). TimeoutMs 0 waits
// 10 ms.
class CCmdMSSTest : public CMDI::TCmd<CCmdMSSTest> {
    QEL_COMMAND(CCmdMSSTest);

    // Hands the requests to its command.
    class CMSSSetReceiver : public CMsgMSSSet::CMsgMSSSetReceiver {
    public:
        // A null command is a failed check.
        explicit CMSSSetReceiver(CCmdMSSTest* command);
        void receive(const CMsgMSSSet& message) override;

    private:
        CCmdMSSTest* m_command;
    };

    ~CCmdMSSTest() override;
    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onTimeout() override;

private:
    void onSet(const CMsgMSSSet& message);

    std::int32_t m_state = 0;
    std::int32_t m_result = 0;
    std::int32_t m_timeoutMs = 0;
    std::int32_t m_waitMs = 0;
    bool m_waitState = false;
    bool m_waiting = false;
    std::uint32_t m_answered = 0;
    std::unique_ptr<CMSSSetReceiver> m_receiver;
    CMsgMSSResult::CMsgMSSResultSender m_results;
};

// The base of the commands the context tells: each run makes the context, which follows the
// requests from then on, and listens while it waits.
class CMSSContextCmd : public CMDI::TContextCmd<CMSSCmdContext, IMSSCmdContextCB> {
protected:
    std::int32_t m_timeoutMs = 0;
};

class CCmdMSSGet : public CMDI::TCmd<CCmdMSSGet, CMSSContextCmd> {
    QEL_COMMAND(CCmdMSSGet);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onSetReceived(std::int32_t state, std::int32_t value, std::int32_t serial) override;

private:
    bool matches(std::int32_t state, std::int32_t value) const;

    std::int32_t m_state = 0;
    std::int32_t m_value = 0;
};

// Holds (succeeds at its time-out) while the state stays in range (InRange: state equals State
// or, with Value not negative, value equals Value; else the negation). A zero wait succeeds at
// once when it holds.
class CCmdMSSWait : public CMDI::TCmd<CCmdMSSWait, CMSSContextCmd> {
    QEL_COMMAND(CCmdMSSWait);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onSetReceived(std::int32_t state, std::int32_t value, std::int32_t serial) override;
    void onTimeout() override { finish(true); }

private:
    bool holds(std::int32_t state, std::int32_t value) const;

    std::int32_t m_state = 0;
    std::int32_t m_value = 0;
    bool m_inRange = false;
};

class CCmdMSSResult : public CMDI::TCmd<CCmdMSSResult> {
    QEL_COMMAND(CCmdMSSResult);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "State", m_state); }
    void execute() override;

private:
    std::int32_t m_state = 0;
};

// Waits for a request whose state differs from the one at execute and stores its state and
// serial number in the variables that "State" and "Id" name.
class CCmdMSSGetStateChangeToVariable : public CMDI::TCmd<CCmdMSSGetStateChangeToVariable, CMSSContextCmd> {
    QEL_COMMAND(CCmdMSSGetStateChangeToVariable);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onSetReceived(std::int32_t state, std::int32_t value, std::int32_t serial) override;

private:
    std::string m_stateVariable;
    std::string m_idVariable;
    std::int32_t m_current = 0;
};

// Moves one end of the slider's range (parameters 271 and 272) so that the slider's current
// position (parameter 156, percent) becomes that end.
class CCmdMSSCalibrationSlider : public CMDI::TCmd<CCmdMSSCalibrationSlider> {
    QEL_COMMAND(CCmdMSSCalibrationSlider);

    static constexpr std::int32_t kMinCorrection = 271;
    static constexpr std::int32_t kMaxCorrection = 272;
    static constexpr std::int32_t kSliderPosition = 156;

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Upper", m_upper); }
    void execute() override;

private:
    bool m_upper = false;
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender m_changes;
};

}  // namespace MSSI
