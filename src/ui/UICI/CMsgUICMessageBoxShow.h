// The request to show a message box on the display: a box type and a text (a help page
// "htm://<page>.htm" or plain text). The serial number that send returns is the box's id.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSGI/MessageClass.h"

namespace UICI {

class CMsgUICMessageBoxShow : public MSGI::TMessage<CMsgUICMessageBoxShow> {
    QEL_MESSAGE(CMsgUICMessageBoxShow);

    CMsgUICMessageBoxShow() = default;
    CMsgUICMessageBoxShow(std::int32_t boxType, std::string text) : m_boxType(boxType), m_text(std::move(text)) {}
    std::int32_t getBoxType() const { return m_boxType; }
    const std::string& getText() const { return m_text; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::int32_t m_boxType = 0;
    std::string m_text;
};

}  // namespace UICI
