#include "ui/UICZorva/CUIProfile.h"

namespace UICZorva {

CUIProfile* CUIProfile::getInstance()
{
    if (s_instance == nullptr) s_instance = new CUIProfile;
    return s_instance;
}

void CUIProfile::deleteInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

}  // namespace UICZorva
