// The fabric feed Y's script commands. None waits: each ends before its execute returns, so
// the pop and the move to a work feed say only that their message was sent.
// CCmdFFYIsReverseFeed succeeds when the feed runs in reverse (a negative position in steps);
// push and pop remember positions in steps (the pop sends nothing when the feed stands at the
// position already); CCmdFFYWorkFeedMmToVariable copies the driver's own millimetre value.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "interfaces/AXIS/AxisCommands.h"
#include "interfaces/FFYI/FabricFeedYMessages.h"

namespace FFYI {

class CCmdFFYIsReverseFeed : public CMDI::TCmd<CCmdFFYIsReverseFeed> {
    QEL_COMMAND(CCmdFFYIsReverseFeed);
    void serialize(SERI::ISerContext&) override {}
    void execute() override;
};

class CCmdFFYPushPosition : public CMDI::TCmd<CCmdFFYPushPosition, AXIS::TAxisPushCmd<CCmdFFYPushPosition, std::int32_t>> {
    QEL_COMMAND(CCmdFFYPushPosition);
    using CFFYPositionContext = Context;

private:
    bool currentPosition(std::int32_t& steps) override;
};

class CCmdFFYPopPosition : public CMDI::TCmd<CCmdFFYPopPosition> {
    QEL_COMMAND(CCmdFFYPopPosition);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Behavior", m_behavior); }
    void execute() override;
    // The position popped last.
    std::int32_t getLastPopped() const { return m_popped; }

private:
    std::int32_t m_behavior = 0;
    std::int32_t m_popped = 0;
    AXIS::TCmdSender<CMsgFFYMoveToPositionSteps> m_sender;
};

class CCmdFFYMoveToVariableMm : public CMDI::TCmd<CCmdFFYMoveToVariableMm> {
    QEL_COMMAND(CCmdFFYMoveToVariableMm);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "PositionMm", m_positionMm); }
    void execute() override;

private:
    std::string m_positionMm;
    AXIS::TCmdSender<CMsgFFYSetWorkFeedMm> m_sender;
};

class CCmdFFYWorkFeedMmToVariable : public CMDI::TCmd<CCmdFFYWorkFeedMmToVariable> {
    QEL_COMMAND(CCmdFFYWorkFeedMmToVariable);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "WorkFeedMm", m_workFeedMm); }
    void execute() override;

private:
    std::string m_workFeedMm;
};

}  // namespace FFYI
