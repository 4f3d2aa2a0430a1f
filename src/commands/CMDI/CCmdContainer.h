// The base of the commands that hold nested commands (composite, parallel, repeat,
// conditional, try/catch, from-file, and any command with a command attribute): it is the
// callback of the commands it starts, told on its session's thread, and it prepares, resets
// and terminates its nested commands with itself. A nested command is started with
// start(this); it is not reset between runs, only when its container is reset. A nested
// command's end that reaches a container after the container was terminated changes nothing.
#pragma once

#include <vector>

#include "commands/CMDI/ICmd.h"
#include "commands/CMDI/ICmdCB.h"

namespace CMDI {

class CCmdContainer : public ICmd, public ICmdCB {
public:
    // The session's thread, or null before the command is prepared.
    OXF::OMThread* getThread() override;

protected:
    // The nested commands present, in the order of ownership; each is deleted by its class.
    virtual std::vector<ICmd*> getNestedCommands() = 0;

    void doPrepare() override;
    void doReset() override;
    void doTerminate() override;
};

}  // namespace CMDI
