// The presser foot's script commands. The move in steps ends at once when the last state
// reports the target already, else when the driver reports it; the moves in millimetres and to
// a session variable or a number ("Position" in steps, "PositionMm" in millimetres) end at the
// first state that reports any known position. None needs a state sent before.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "interfaces/AXIS/AxisCommands.h"
#include "interfaces/PFPI/PresserFootMessages.h"

namespace PFPI {

class CPFPMoveCmd : public AXIS::TAxisMoveCmd<CMsgPFPStepperStateChanged> {
protected:
    bool requiresState() const override { return false; }
};

// Ends at the first known position, whatever it is.
class CPFPMoveAnywhereCmd : public CPFPMoveCmd {
protected:
    bool endsEarly() const override { return false; }
    ECompletion completion() const override { return ECompletion::AnyKnownPosition; }
};

class CCmdPFPStepperMoveToPosition : public CMDI::TCmd<CCmdPFPStepperMoveToPosition, CPFPMoveCmd> {
    QEL_COMMAND(CCmdPFPStepperMoveToPosition);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "PositionSteps", m_positionSteps); }

private:
    bool findTarget(std::int32_t& target) override
    {
        target = m_positionSteps;
        return true;
    }
    void sendMove(std::int32_t target) override { m_sender.send(target); }

    std::int32_t m_positionSteps = 0;
    AXIS::TCmdSender<CMsgPFPStepperMoveToPosition> m_sender;
};

class CCmdPFPStepperMoveToPositionMm : public CMDI::TCmd<CCmdPFPStepperMoveToPositionMm, CPFPMoveAnywhereCmd> {
    QEL_COMMAND(CCmdPFPStepperMoveToPositionMm);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "PositionMm", m_positionMm); }

private:
    bool findTarget(std::int32_t&) override { return true; }
    void sendMove(std::int32_t) override { m_sender.send(m_positionMm); }

    double m_positionMm = 0.0;
    AXIS::TCmdSender<CMsgPFPStepperMoveToPositionMm> m_sender;
};

class CCmdPFPStepperMoveToVariablePosition : public CMDI::TCmd<CCmdPFPStepperMoveToVariablePosition, CPFPMoveAnywhereCmd> {
    QEL_COMMAND(CCmdPFPStepperMoveToVariablePosition);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Position", m_position); }

private:
    bool findTarget(std::int32_t& target) override;
    void sendMove(std::int32_t target) override { m_sender.send(target); }

    std::string m_position;
    AXIS::TCmdSender<CMsgPFPStepperMoveToPosition> m_sender;
};

class CCmdPFPStepperMoveToVariableMm : public CMDI::TCmd<CCmdPFPStepperMoveToVariableMm, CPFPMoveAnywhereCmd> {
    QEL_COMMAND(CCmdPFPStepperMoveToVariableMm);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "PositionMm", m_positionMmText); }

private:
    bool findTarget(std::int32_t& target) override;
    void sendMove(std::int32_t) override { m_sender.send(m_positionMm); }

    std::string m_positionMmText;
    double m_positionMm = 0.0;
    AXIS::TCmdSender<CMsgPFPStepperMoveToPositionMm> m_sender;
};

}  // namespace PFPI
