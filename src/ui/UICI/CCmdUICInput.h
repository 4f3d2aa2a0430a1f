// The script command that checks a line of input (CMsgUICInput) against its Text, exactly and
// case-sensitively. With WaitForInput it waits, without limit, for the next input; without it
// it judges the last input kept since the command was made (none counts as empty). An input
// that completes a waiting command is not kept.
//
//     <CCmdUICInput Text="ok" WaitForInput="true"/>
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "ui/UICI/CMsgUICInput.h"

namespace UICI {

class CCmdUICInput : public CMDI::TCmd<CCmdUICInput> {
    QEL_COMMAND(CCmdUICInput);

    // Listens from here on when made on a worker thread, else from its first prepare.
    CCmdUICInput();
    ~CCmdUICInput() override;

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void doPrepare() override;
    void doTerminate() override;
    std::string getLastInput() const;

private:
    class CReceiver;
    void onInput(const std::string& text);
    void listen();

    std::string m_expected;
    bool m_waitForInput = false;
    // Shared by the receiver's thread and the runner's.
    mutable std::mutex m_lock;
    std::string m_lastInput;
    bool m_waiting = false;
    std::unique_ptr<CReceiver> m_receiver;
};

}  // namespace UICI
