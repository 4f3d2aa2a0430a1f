// A line of text for the scripts that wait on input (CCmdUICInput); it comes from a PC tool
// through the message gateway or from a script that sends messages by class name.
#pragma once

#include <string>

#include "messaging/MSGI/MessageClass.h"

namespace UICI {

class CMsgUICInput : public MSGI::TMessage<CMsgUICInput> {
    QEL_MESSAGE(CMsgUICInput);

    CMsgUICInput() = default;
    explicit CMsgUICInput(std::string text) : m_text(std::move(text)) {}
    const std::string& getText() const { return m_text; }
    void serialize(SERI::ISerContext& c) override;

private:
    std::string m_text;
};

}  // namespace UICI
