/*
 * Resolves the text of the two variable moves when they run, tracing an error if that fails.
 */
#include "interfaces/PFPI/PresserFootCommands.h"

#include "commands/CMDI/VariableOrLiteral.h"
#include "framework/TCSI/TraceLevels.h"

namespace PFPI {

bool CCmdPFPStepperMoveToVariablePosition::findTarget(std::int32_t& target)
{
    double value = 0.0;
    if (!CMDI::readVariableOrInteger(getSession(), m_position, value) || !AXIS::truncateToSteps(value, target)) {
        trace(AXIS::notDefinedText(m_position), TCSI::Level::Error);
        return false;
    }
    return true;
}

bool CCmdPFPStepperMoveToVariableMm::findTarget(std::int32_t&)
{
    // The value goes straight into m_positionMm, which sendMove sends; the target in steps stays
    // unset because sendMove ignores it.
    if (!CMDI::readVariableOrFloat(getSession(), m_positionMmText, m_positionMm)) {
        trace(AXIS::notDefinedText(m_positionMmText), TCSI::Level::Error);
        return false;
    }
    return true;
}

}  // namespace PFPI
