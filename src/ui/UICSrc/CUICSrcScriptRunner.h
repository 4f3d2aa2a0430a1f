// The runner of the standard service scripts: a test command for the current sub-mode starts
// the script "servicescriptsstandard.zip|<sub-mode name>.xml" (start or step) or aborts it
// (stop), one script at a time, and the test's state goes out as CMsgSRCTestResponse: 1 when a
// script starts, 3 or 4 when it ends. The runner is also the presentation model of the status
// line: "Running...", the running script's last output line, "Successful!", "Test failed!" or
// "Failed to Load: <script>", shown through a text provider over a buffer of 100 characters
// (longer lines are cut).
//
// Stop, and any user confirmation, set "$abort" in the running script: a script that declares
// the variable decides itself, any other ends as failed. A response 3 or 4 from elsewhere (the
// script itself, the machine) ends the running script as passed or failed without a second
// response; the runner's own responses do not reach it. A start for another mode while a script
// runs ends that script as failed (response 4) first. Only sub-modes 3 to 169 name a script;
// a start for another (0 to 2 among them) starts nothing, and one outside 0 to 169 or a
// command outside 0 to 2 is traced.
//
// Made and used on the window thread; its receivers and the executer it makes are bound there.
// Reference counted: a running script holds one more reference until it ends.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CCmdExecuter.h"
#include "commands/CMDI/CMsgCMDOutput.h"
#include "framework/MMU/CRcPtr.h"
#include "interfaces/SRCI/ServiceTestInterface.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"

namespace UIF {
class CUIFSimpleTextProvider;
}

namespace UICSrc {

class CUICSrcScriptRunner : public CMDI::CCmdExecuter::ICmdExecuterCB,
                            public CMDI::CMsgCMDOutput::CMsgCMDOutputReceiver,
                            public UIF::CUIFDefaultPresentationModel,
                            public SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseSender,
                            public SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedReceiver,
                            public SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseReceiver {
public:
    static constexpr std::size_t kTextBufferSize = 100;
    static constexpr std::int32_t kNoRunMode = 9;
    static constexpr std::int32_t kNoSubMode = 170;
    static constexpr const char* kArchive = "servicescriptsstandard.zip";

    CUICSrcScriptRunner();
    ~CUICSrcScriptRunner() override;

    // The test command (0 start, 1 step, 2 stop) for the mode.
    void run(std::int32_t runMode, std::int32_t subMode, std::int32_t command);
    // Empties the line and notifies.
    void clearText();
    // Ends a running script without a response or a change of the line, giving its reference
    // back (which may delete the runner); for the owner's end.
    void abandonScript();

    const std::string& getText() const { return m_text; }
    bool isScriptRunning() const { return m_executer != nullptr; }
    std::int32_t getRunMode() const { return m_runMode; }
    std::int32_t getSubMode() const { return m_subMode; }
    // "servicescriptsstandard.zip|<name>.xml" for sub-modes 3 to 169, else empty.
    static std::string scriptName(std::int32_t subMode);

    // The line, cut to the buffer, formatted anew at each call.
    UIF::IUIFTextProvider* getValueTextProvider() override;

    void onExecuterFailed() override;
    void onExecuterSuccessful() override;
    void receive(const CMDI::CMsgCMDOutput& message) override;
    void receive(const SRCI::CMsgSRCTestUserConfirmed& message) override;
    void receive(const SRCI::CMsgSRCTestResponse& message) override;

private:
    void start(std::int32_t runMode, std::int32_t subMode);
    // Ends the running script: idle, the text, the response when asked for, notify, and the
    // script's reference given back (which may delete the runner: the last step).
    void end(bool passed, bool respond);
    void setText(const std::string& text);

    std::string m_text;
    std::uint32_t m_sessionId = 0;
    std::int32_t m_runMode = kNoRunMode;
    std::int32_t m_subMode = kNoSubMode;
    char m_textBuffer[kTextBufferSize] = {};
    CMDI::CCmdExecuter* m_executer = nullptr;
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_textProvider;
};

}  // namespace UICSrc
