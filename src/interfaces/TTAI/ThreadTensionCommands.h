// The thread-tension stepper's script commands: a move that always sends and waits until the
// handler reports the target, a move to a session variable or a number that ends at the first
// known position (and writes it back into the variable), push and pop of positions in steps,
// and a tension code that waits until the handler reports it, by TimeOut (0 fails at once
// without sending, negative waits without limit).
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/TCmdReceiver.h"
#include "interfaces/AXIS/AxisCommands.h"
#include "interfaces/TTAI/ThreadTensionMessages.h"

namespace TTAI {

class CCmdTTAStepperMoveToPosition
    : public CMDI::TCmd<CCmdTTAStepperMoveToPosition, AXIS::TAxisMoveCmd<CMsgTTAStepperStateChanged>> {
    QEL_COMMAND(CCmdTTAStepperMoveToPosition);

    CCmdTTAStepperMoveToPosition() = default;
    explicit CCmdTTAStepperMoveToPosition(std::int32_t positionSteps) : m_positionSteps(positionSteps) {}
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "PositionSteps", m_positionSteps); }

private:
    bool findTarget(std::int32_t& target) override
    {
        target = m_positionSteps;
        return true;
    }
    bool endsEarly() const override { return false; }
    void sendMove(std::int32_t target) override { m_sender.send(target); }

    std::int32_t m_positionSteps = 0;
    AXIS::TCmdSender<CMsgTTAStepperMoveToPosition> m_sender;
};

class CCmdTTAStepperMoveToVariable
    : public CMDI::TCmd<CCmdTTAStepperMoveToVariable, AXIS::TAxisMoveCmd<CMsgTTAStepperStateChanged>> {
    QEL_COMMAND(CCmdTTAStepperMoveToVariable);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "PositionSteps", m_positionSteps); }

private:
    bool findTarget(std::int32_t& target) override;
    bool requiresState() const override { return false; }
    bool endsEarly() const override { return false; }
    ECompletion completion() const override { return ECompletion::AnyKnownPosition; }
    void reached(const CMsgTTAStepperStateChanged& state) override;
    void sendMove(std::int32_t target) override { m_sender.send(target); }

    std::string m_positionSteps;
    AXIS::TCmdSender<CMsgTTAStepperMoveToPosition> m_sender;
};

class CCmdTTAStepperPushPosition
    : public CMDI::TCmd<CCmdTTAStepperPushPosition, AXIS::TAxisPushCmd<CCmdTTAStepperPushPosition, std::int32_t>> {
    QEL_COMMAND(CCmdTTAStepperPushPosition);
    using CTTAPositionContext = Context;

private:
    bool currentPosition(std::int32_t& steps) override;
};

class CCmdTTAStepperPopPosition
    : public CMDI::TCmd<CCmdTTAStepperPopPosition, AXIS::TAxisPopCmd<CCmdTTAStepperPushPosition, CCmdTTAStepperMoveToPosition>> {
    QEL_COMMAND(CCmdTTAStepperPopPosition);

private:
    CCmdTTAStepperMoveToPosition* makeMove(std::int32_t steps) override { return new CCmdTTAStepperMoveToPosition(steps); }
};

class CCmdTTASetThreadTension : public CMDI::TCmd<CCmdTTASetThreadTension> {
    QEL_COMMAND(CCmdTTASetThreadTension);

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "ThreadTension", m_threadTension);
        SERI::stream(c, "TimeOut", m_timeOut);
    }

private:
    void execute() override;
    void onTimeout() override;
    void doTerminate() override { m_states.unsubscribe(); }
    void onState(const CMsgTTAStepperStateChanged& state);

    std::int32_t m_threadTension = 0;
    std::int32_t m_timeOut = 0;
    AXIS::TCmdSender<CMsgTTASetTension> m_sender;
    CMDI::TCmdReceiver<CMsgTTAStepperStateChanged, CCmdTTASetThreadTension> m_states{*this, &CCmdTTASetThreadTension::onState};
};

}  // namespace TTAI
