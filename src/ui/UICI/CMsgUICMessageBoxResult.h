// The display's answer to a message box: BoxId is the id of the box (the serial number of its
// CMsgUICMessageBoxShow), Result 1 when the user confirmed it, 0 when the user declined it or
// it was closed without an answer.
#pragma once

#include <cstdint>

#include "messaging/MSGI/MessageClass.h"

namespace UICI {

class CMsgUICMessageBoxResult : public MSGI::TMessage<CMsgUICMessageBoxResult> {
    QEL_MESSAGE(CMsgUICMessageBoxResult);

    CMsgUICMessageBoxResult() = default;
    CMsgUICMessageBoxResult(std::int32_t boxId, std::int32_t result) : m_boxId(boxId), m_result(result) {}
    std::int32_t getBoxId() const { return m_boxId; }
    std::int32_t getResult() const { return m_result; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::int32_t m_boxId = 0;
    std::int32_t m_result = 0;
};

}  // namespace UICI
