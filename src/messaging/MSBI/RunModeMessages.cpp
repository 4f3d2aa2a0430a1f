/*
 * Writes the trace text shared by the run-mode requests that carry a sub-mode.
 */
#include "messaging/MSBI/RunModeMessages.h"

namespace MSBI {

void CSubModeRequest::writeFields(std::string& text) const
{
    text += "SubMode: ";
    appendSubMode(text, m_subMode);
}

}  // namespace MSBI
