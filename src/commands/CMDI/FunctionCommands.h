// Script functions: CCmdFunctionDefine gives its "Commands" the name "FunctionName" in its
// session from the moment its script is prepared (so a call may stand before the definition)
// until it is terminated; executing the definition only tells whether the name was free.
// CCmdFunctionExecute runs the commands of that name, found when it is reset, and ends with
// their outcome. A function that is already running (called from inside itself, or twice at
// the same time) is not started again: the call fails with an Error line.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

class CCmdFunctionDefine : public TCmd<CCmdFunctionDefine, CCmdContainer> {
    QEL_COMMAND(CCmdFunctionDefine);

    ~CCmdFunctionDefine() override;

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    // The commands of the function, or null.
    ICmd* getBody() const { return m_body; }

protected:
    std::vector<ICmd*> getNestedCommands() override { return present({m_body}); }
    // The body is started by the calls, never by the definition.
    void nestedEnded(bool) override {}
    void doPrepare() override;
    void doTerminate() override;

private:
    void undefine();

    std::string m_functionName;
    ICmd* m_body = nullptr;
    bool m_defined = false;
    std::uint32_t m_sessionId = 0;
};

class CCmdFunctionExecute : public TCmd<CCmdFunctionExecute, CCmdContainer> {
    QEL_COMMAND(CCmdFunctionExecute);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

protected:
    // The body belongs to its definition.
    std::vector<ICmd*> getNestedCommands() override { return {}; }
    void nestedEnded(bool successful) override { notify(successful); }
    void doReset() override;

private:
    std::string m_functionName;
    ICmd* m_body = nullptr;
};

}  // namespace CMDI
