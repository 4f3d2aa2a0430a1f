// The script command that shows a message box and waits, without limit, for the user's answer
// to that box: it succeeds when the answer's Result equals RequestedResult, else it fails. A
// terminated script leaves its box on the display.
//
//     <CCmdUICMessageBox BoxType="1" Text="Thread the needle" RequestedResult="1"/>
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/MessageCommands.h"
#include "ui/UICI/CMsgUICMessageBoxResult.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

namespace UICI {

class CCmdUICMessageBox
    : public CMDI::TCmd<CCmdUICMessageBox, CMDI::TSendAndWaitCmd<CMsgUICMessageBoxShow, CMsgUICMessageBoxResult>> {
    QEL_COMMAND(CCmdUICMessageBox);

    void serialize(SERI::ISerContext& c) override;
    // The id of the last box this command asked for (0 before).
    std::int32_t getBoxId() const { return m_boxId; }

private:
    std::uint32_t sendRequest(Sender& sender) override;
    EVerdict judge(const CMsgUICMessageBoxResult& result, std::uint32_t request) override;
    std::int32_t zeroTimeoutMs() override { return -1; }

    std::int32_t m_boxType = 0;
    std::string m_text;
    std::int32_t m_requestedResult = 0;
    std::int32_t m_boxId = 0;
};

}  // namespace UICI
