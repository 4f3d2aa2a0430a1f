#include "ui/UICSrc/CUICSrcApp.h"

#include "ui/UICUtil/CUIModelSYMMode.h"

namespace UICSrc {

bool CUICSrcApp::create()
{
    m_subModeModel = new UICUtil::CUIModelSYMSubMode;
    getChildren()->addThing(m_subModeModel);
    return true;
}

}  // namespace UICSrc
