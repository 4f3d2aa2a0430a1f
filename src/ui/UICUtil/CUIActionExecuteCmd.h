// A button's action that runs a command script on the calling (UI) thread: a text ending in
// ".xml" names the script ("servicescriptsstandard.zip|CalibrateThreadTensionTest.xml", or a
// file), any other text is the script itself ("<OBJECT>...</OBJECT>"). Each execution runs its
// own executer, which deletes itself when the script ends; nothing waits for it or hears its
// result. A script that does not load is left to the executer's own trace.
#pragma once

#include <string>

#include "commands/CMDI/CCmdExecuter.h"
#include "ui/UICI/IUIAction.h"

namespace UICUtil {

class CUIActionExecuteCmd : public UICI::IUIAction {
public:
    // A null text is a failed check.
    explicit CUIActionExecuteCmd(const char* script);

    using IUIAction::execute;
    void execute(float value) override;

    const std::string& getScript() const { return m_script; }
    bool isScriptPath() const;

protected:
    // Runs the script on a new executer, which tells the callback (when given) of its end;
    // false, the executer gone, when the script does not load.
    bool run(CMDI::CCmdExecuter::ICmdExecuterCB* callback);

private:
    std::string m_script;
};

}  // namespace UICUtil
