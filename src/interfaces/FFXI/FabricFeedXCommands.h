// The fabric feed X's script commands: a move to a work feed in millimetres that waits until
// the driver reports it (any target is sent: the feed has no range check), and push and pop
// of positions in millimetres.
#pragma once

#include <cstdint>

#include "commands/CMDI/CommandClass.h"
#include "interfaces/AXIS/AxisCommands.h"
#include "interfaces/FFXI/FabricFeedXMessages.h"

namespace FFXI {

class CCmdFFXSetWorkFeedMm : public CMDI::TCmd<CCmdFFXSetWorkFeedMm, AXIS::TAxisMoveCmd<CMsgFFXWorkFeedStateChanged>> {
    QEL_COMMAND(CCmdFFXSetWorkFeedMm);

    CCmdFFXSetWorkFeedMm() = default;
    explicit CCmdFFXSetWorkFeedMm(float mm) : m_mm(mm) {}
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Mm", m_mm); }

private:
    bool findTarget(std::int32_t& target) override;
    void sendMove(std::int32_t target) override { m_sender.send(target, std::int32_t(0)); }

    float m_mm = 0.0F;
    AXIS::TCmdSender<CMsgFFXMoveToPositionSteps> m_sender;
};

class CCmdFFXPushPositionMm : public CMDI::TCmd<CCmdFFXPushPositionMm, AXIS::TAxisPushCmd<CCmdFFXPushPositionMm, float>> {
    QEL_COMMAND(CCmdFFXPushPositionMm);
    using CFFXPositionContext = Context;

private:
    bool currentPosition(float& mm) override;
};

class CCmdFFXPopPositionMm
    : public CMDI::TCmd<CCmdFFXPopPositionMm, AXIS::TAxisPopCmd<CCmdFFXPushPositionMm, CCmdFFXSetWorkFeedMm>> {
    QEL_COMMAND(CCmdFFXPopPositionMm);

private:
    CCmdFFXSetWorkFeedMm* makeMove(float mm) override { return new CCmdFFXSetWorkFeedMm(mm); }
};

}  // namespace FFXI
