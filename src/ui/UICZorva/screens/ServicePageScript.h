// The action of a service test page that runs its command script each time the page is shown
// ("servicescriptsstandard.zip|CalibrateThreadTensionTest.xml"): a new executer loads the
// script and runs it; a script that does not load is dropped. While a run of the same script
// is still going, another start runs nothing and traces a Warning on "UICW6", so that two runs
// never drive the machine at once. Window thread (the executers run and end there).
#pragma once

#include <string>

#include "ui/UICUtil/CUIActionExecuteCmd.h"

namespace UICZorva::screens {

class CServicePageScript : public UICUtil::CUIActionExecuteCmd {
public:
    // A null path is a failed check.
    explicit CServicePageScript(const char* script);

    using CUIActionExecuteCmd::execute;
    void execute(float value) override;

    // Whether a run of the script, started by any such action, has not ended yet.
    static bool isRunning(const std::string& script);
};

}  // namespace UICZorva::screens
