// Protocol 1 of the accessory link, SP: requests with a session id (payload bytes 0 and 1), a
// command (byte 2) and its data: 0 reads a parameter (bytes 3 and 4 its id; id 0 the machine's
// status flags), 1 writes one (CBCP_SP_ChangeParam), 2 runs a script named by the rest of the
// payload. Each is answered by an SP reply: session id, command | 0x40, status (0 success,
// 1 failure) and, for a read, the value text and a zero byte.
//
// The fields a command needs must be there and be 7-bit bytes; a request that is short of
// them is not valid (an Error, no reply), an unknown command is ignored.
#pragma once

#include <string>

#include "commands/CMDI/CCmdExecuter.h"
#include "machine/BCP/CBCPHandler.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

namespace TCSI {
class CTraceChannel;
}

namespace BCP {

class CBCP_SP : public CBCPHandler, public UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender {
public:
    enum ECommand : std::uint8_t { ReadParameter = 0, WriteParameter = 1, ExecuteScript = 2 };

    // The status flags' bits.
    enum EStatusFlag : std::uint8_t {
        Needle = 0x01,
        Foot = 0x02,
        UThread = 0x04,
        LThread = 0x08,
        Busy = 0x10,
        SafetyCircuit = 0x20,
        Drive = 0x40,
        FeedDog = 0x80,
    };

    // The completion of one script that a request started: it sends the reply once the script
    // has ended and deletes itself. Its lines go to a channel "BCP_SP" of its own.
    class CScriptCB : public CMDI::CCmdExecuter::ICmdExecuterCB, public BCPI::CMsgBCPPackage::CMsgBCPPackageSender {
    public:
        CScriptCB(PackagePtr request, std::string path);
        ~CScriptCB() override;

        void onExecuterFailed() override { sendResult(false); }
        void onExecuterSuccessful() override { sendResult(true); }
        // Sends the reply and deletes the object.
        void sendResult(bool success);

        // Deletes every callback still waiting (its script was ended without it); on the link's
        // thread, when the link ends.
        static void deleteAll();

    private:
        PackagePtr m_request;
        std::string m_path;
        std::unique_ptr<TCSI::CTraceChannel> m_traceChannel;
    };

    void handle(const PackagePtr& package) override;

    // The session id of a request.
    static std::int32_t sessionId(const BCPI::CBCPPackage& request);
    // The SP reply to the request (payload 4 bytes, or 5 and the value's for a read).
    static BCPI::CBCPPackage* makeReply(const BCPI::CBCPPackage& request, bool success,
                                        const std::string* valueText = nullptr);
    // The value text of a parameter as last announced (TEMP with fall-back), without the quotes
    // of a string; empty when none.
    static std::string valueTextOf(std::int32_t id);
    // The flags byte.
    static std::uint8_t statusFlags();

private:
    void readParameter(const BCPI::CBCPPackage& package);
    void readStatusFlags(const BCPI::CBCPPackage& package, std::string& valueText);
    void writeParameter(const PackagePtr& package);
    void executeScript(const PackagePtr& package);
};

}  // namespace BCP
