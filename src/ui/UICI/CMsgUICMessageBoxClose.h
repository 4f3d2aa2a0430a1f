// The request to take a message box away from the display: BoxId is the id (the serial number
// of its CMsgUICMessageBoxShow) of the box.
#pragma once

#include <cstdint>

#include "messaging/MSGI/MessageClass.h"

namespace UICI {

class CMsgUICMessageBoxClose : public MSGI::TMessage<CMsgUICMessageBoxClose> {
    QEL_MESSAGE(CMsgUICMessageBoxClose);

    CMsgUICMessageBoxClose() = default;
    explicit CMsgUICMessageBoxClose(std::int32_t boxId) : m_boxId(boxId) {}
    std::int32_t getBoxId() const { return m_boxId; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::int32_t m_boxId = 0;
};

}  // namespace UICI
