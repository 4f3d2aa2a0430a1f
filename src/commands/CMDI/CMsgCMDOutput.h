// The output of a running script: the session id of the script ("SessionId") and one line of
// text ("Text"). The trace commands send it; a script runner of the user interface shows the
// lines whose session id is that of its own script.
#pragma once

#include <cstdint>
#include <string>

#include "messaging/MSGI/MessageClass.h"

namespace CMDI {

class CMsgCMDOutput : public MSGI::TMessage<CMsgCMDOutput> {
    QEL_MESSAGE(CMsgCMDOutput);

    CMsgCMDOutput() = default;
    CMsgCMDOutput(std::int32_t sessionId, std::string text) : m_sessionId(sessionId), m_text(std::move(text)) {}

    std::int32_t getSessionId() const { return m_sessionId; }
    const std::string& getText() const { return m_text; }

    void serialize(SERI::ISerContext& context) override;

private:
    std::int32_t m_sessionId = 0;
    std::string m_text;
};

}  // namespace CMDI
