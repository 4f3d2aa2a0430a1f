// The needle position's script commands: moves that wait until the driver reports the target
// (from millimetres, or from a session variable in millimetres or in steps; a target outside
// the travel range is refused), the position in millimetres into a variable, and push and pop
// of positions in millimetres.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "interfaces/AXIS/AxisCommands.h"
#include "interfaces/NPXI/NeedlePositionMessages.h"

namespace NPXI {

// The moves of the needle position: they need a state and a target within its range.
class CNPXMoveCmd : public AXIS::TAxisMoveCmd<CMsgNPXStateChanged> {
protected:
    bool isAllowed(const CMsgNPXStateChanged* last, std::int32_t target) const override
    {
        return last != nullptr && last->mapping().isInRange(target);
    }

    std::int32_t m_behavior = 0;
};

class CCmdNPXMoveToPositionMm : public CMDI::TCmd<CCmdNPXMoveToPositionMm, CNPXMoveCmd> {
    QEL_COMMAND(CCmdNPXMoveToPositionMm);

    CCmdNPXMoveToPositionMm() = default;
    CCmdNPXMoveToPositionMm(float mm, std::int32_t behavior) : m_mm(mm) { m_behavior = behavior; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Mm", m_mm);
        SERI::stream(c, "Behavior", m_behavior);
    }

private:
    bool findTarget(std::int32_t& target) override;
    void sendMove(std::int32_t) override { m_sender.send(m_mm, m_behavior); }

    float m_mm = 0.0F;
    AXIS::TCmdSender<CMsgNPXMoveToPositionMm> m_sender;
};

// A move to the session variable "Variable": millimetres (CCmdNPXMoveToVariableMm) or steps
// (CCmdNPXMoveToVariableSteps); sent in steps.
class CNPXMoveToVariableCmd : public CNPXMoveCmd {
public:
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Variable", m_variable);
        SERI::stream(c, "Behavior", m_behavior);
    }

protected:
    // The variable's value; false when the session has no such variable.
    bool readVariable(double& value);
    void sendMove(std::int32_t target) override { m_sender.send(target, m_behavior); }

    std::string m_variable;

private:
    AXIS::TCmdSender<CMsgNPXMoveToPositionSteps> m_sender;
};

class CCmdNPXMoveToVariableMm : public CMDI::TCmd<CCmdNPXMoveToVariableMm, CNPXMoveToVariableCmd> {
    QEL_COMMAND(CCmdNPXMoveToVariableMm);

private:
    bool findTarget(std::int32_t& target) override;
};

class CCmdNPXMoveToVariableSteps : public CMDI::TCmd<CCmdNPXMoveToVariableSteps, CNPXMoveToVariableCmd> {
    QEL_COMMAND(CCmdNPXMoveToVariableSteps);

private:
    bool findTarget(std::int32_t& target) override;
};

class CCmdNPXPositionMmToVariable : public CMDI::TCmd<CCmdNPXPositionMmToVariable> {
    QEL_COMMAND(CCmdNPXPositionMmToVariable);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Variable", m_variable); }
    void execute() override;

private:
    std::string m_variable;
};

class CCmdNPXPushPositionMm : public CMDI::TCmd<CCmdNPXPushPositionMm, AXIS::TAxisPushCmd<CCmdNPXPushPositionMm, float>> {
    QEL_COMMAND(CCmdNPXPushPositionMm);
    using CNPXPositionContext = Context;

private:
    bool currentPosition(float& mm) override;
};

class CCmdNPXPopPositionMm
    : public CMDI::TCmd<CCmdNPXPopPositionMm, AXIS::TAxisPopCmd<CCmdNPXPushPositionMm, CCmdNPXMoveToPositionMm>> {
    QEL_COMMAND(CCmdNPXPopPositionMm);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Behavior", m_behavior); }

private:
    CCmdNPXMoveToPositionMm* makeMove(float mm) override { return new CCmdNPXMoveToPositionMm(mm, m_behavior); }

    std::int32_t m_behavior = 0;
};

}  // namespace NPXI
