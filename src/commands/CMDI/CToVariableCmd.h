// The shape of a to-variable command (see CommandClass.h): execute reads a state and stores
// it in the session variable that m_variable names, creating the session's variables when
// needed; the command succeeds unless readValue answers false.
#pragma once

#include <string>

#include "commands/CMDI/ICmd.h"

namespace CMDI {

class CToVariableCmd : public ICmd {
protected:
    // The state as a double; false makes the command fail (the value is stored all the same).
    virtual bool readValue(double& value) = 0;
    // Sets a variable of the command's session.
    void storeVariable(const std::string& name, double value);

    void execute() override;

    // The attribute that names the variable, declared by the class's serialize.
    std::string m_variable;
};

}  // namespace CMDI
