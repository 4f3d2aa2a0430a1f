#include "ui/UICStp/CUICStpApp.h"

namespace UICStp {

void CUICStpApp::onSystemModeChanged(std::int32_t, std::int32_t subMode)
{
    m_setupSubMode = subMode;
}

}  // namespace UICStp
