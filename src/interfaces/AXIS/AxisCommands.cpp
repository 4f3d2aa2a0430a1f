/*
 * Builds failure texts for the axis commands; a pop uses missingContextText when its session has
 * no context.
 */
#include "interfaces/AXIS/AxisCommands.h"

namespace AXIS {

std::string missingContextText(const char* pushClass)
{
    return std::string("No Position-Context available. Missing ") + pushClass;
}

std::string notDefinedText(const std::string& text)
{
    return "Position-Variable: " + text + " not defined!";
}

}  // namespace AXIS
