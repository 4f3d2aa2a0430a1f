// The base of the commands that hold nested commands (composite, parallel, repeat,
// conditional, try/catch, from-file, and any command with a command attribute): it is the
// callback of the commands it starts, told on its session's thread, and it prepares, resets
// and terminates its nested commands with itself. A nested command is started with
// start(this); it is not reset between runs, only when its container is reset. A nested
// command's end that reaches a container after the container was terminated changes nothing.
#pragma once

#include <initializer_list>
#include <vector>

#include "commands/CMDI/ICmd.h"
#include "commands/CMDI/ICmdCB.h"

namespace CMDI {

class CCmdContainer : public ICmd, public ICmdCB {
public:
    // The session's thread, or null before the command is prepared.
    OXF::OMThread* getThread() override;
    // A nested command's end: handed to nestedEnded while the container runs.
    void onCmdFailed() final;
    void onCmdSuccessful() final;

protected:
    // The nested commands present, in the order of ownership; each is deleted by its class.
    virtual std::vector<ICmd*> getNestedCommands() = 0;
    // What the container makes of the end of the nested command it started last.
    virtual void nestedEnded(bool successful) = 0;
    // The commands given that are not null, in order.
    static std::vector<ICmd*> present(std::initializer_list<ICmd*> commands);
    // Ends the container's run.
    void notify(bool successful);

    void doPrepare() override;
    void doReset() override;
    void doTerminate() override;
};

}  // namespace CMDI
