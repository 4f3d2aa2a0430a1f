// The two commands about the dialogue and the machine's state: "GetMachineMode" (the PC asks
// for the run mode; the reply is the content "MachineMode") and "Status" (the PC's
// acknowledgement of a notification: "Result" "true" is an ACK, "false" a NAK).
#pragma once

#include "machine/ADX/CCmdBase.h"

namespace ADX {

class CCmdGetMachineMode : public CCmdBase {
public:
    // No item is known: each one is traced and skipped.
    CCmdGetMachineMode(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override;
    const char* getName() const override { return "GetMachineMode"; }
    std::string getReply() override { return m_reply; }
    bool isAsynchronous() const override { return true; }
};

class CCmdHostAcknowledge : public CCmdBase {
public:
    CCmdHostAcknowledge(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool getResult() const { return m_result; }
    bool execute() override { return true; }
    const char* getName() const override { return "Status"; }
    std::string getReply() override { return m_reply; }
    bool isAsynchronous() const override { return false; }

private:
    bool m_result = false;
};

}  // namespace ADX
