// Script command: the number of a sub-mode name ("SubMode", compared exactly; the end mark
// "LAST_SUBMODE" is no sub mode) into the session variable named by "Id". A name that is no
// sub mode sets the variable to -1, is traced and fails the command.
#pragma once

#include <string>

#include "commands/CMDI/CToVariableCmd.h"
#include "commands/CMDI/CommandClass.h"

namespace SYMI {

class CCmdSYMGetSubModeStringToId : public CMDI::TCmd<CCmdSYMGetSubModeStringToId, CMDI::CToVariableCmd> {
    QEL_COMMAND(CCmdSYMGetSubModeStringToId);

    void serialize(SERI::ISerContext& context) override;

private:
    bool readValue(double& value) override;

    std::string m_subMode;
};

}  // namespace SYMI
