// A scripted click: a press and a release of the button at the position, sent at once.
#pragma once

#include <cstdint>

#include "commands/CMDI/CommandClass.h"
#include "interfaces/PDCI/PointingMessages.h"

namespace PDCI {

class CCmdPDCClick : public CMDI::TCmd<CCmdPDCClick> {
    QEL_COMMAND(CCmdPDCClick);

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Button", m_button);
        SERI::stream(c, "PositionX", m_x);
        SERI::stream(c, "PositionY", m_y);
    }
    void execute() override
    {
        m_sender.send(std::int32_t(CMsgPDCPointingStateChanged::ePress), m_button, m_x, m_y);
        m_sender.send(std::int32_t(CMsgPDCPointingStateChanged::eRelease), m_button, m_x, m_y);
        notifySuccessful();
    }

private:
    std::int32_t m_button = 0;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender m_sender;
};

}  // namespace PDCI
