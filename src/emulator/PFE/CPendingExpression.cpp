/*
 * Refuses the expression when it is resolved, with an Error report naming its type.
 */
#include "emulator/PFE/CPendingExpression.h"

#include <string>

#include "framework/TCSI/TraceLevels.h"

namespace PFE {

void CPendingExpression::resolve()
{
    report(TCSI::Level::Error, std::string("the expression type \"") + m_typeName + "\" is not available in this build");
}

}  // namespace PFE
