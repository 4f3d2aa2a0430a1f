/*
 * Implements the save action and a composite that clears two layers and then saves. Both pass
 * create and terminate on to their children as well as to the container base.
 */
#include "ui/UICUtil/CUIActionParamApplyAndSave.h"

#include "parameters/PARI/CParameter.h"
#include "ui/UICUtil/CUIActionParamSettings.h"

namespace UICUtil {

void CUIActionParamApplyAndSave::execute(float)
{
    PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender::send();
}

bool CUIActionParamApplyAndSave::create()
{
    const bool created = CUIActionContainer::create();
    // The children stand left of the &&, so they are created even when the base returned false.
    return getChildren()->create() && created;
}

void CUIActionParamApplyAndSave::terminate()
{
    getChildren()->terminate();
    CUIActionContainer::terminate();
}

CUIActionParamRevertAndSave::~CUIActionParamRevertAndSave()
{
    if (hasChildren()) getChildren()->terminate();
    CUIActionContainer::deleteSelf();
    // Still null when create never ran, which delete accepts.
    delete m_save;
}

template <class Action>
Action* CUIActionParamRevertAndSave::adopt(Action* action)
{
    // The list is what execution runs through, the children receive create and terminate, so the
    // action must be in both.
    addAction(action);
    getChildren()->addThing(action);
    return action;
}

bool CUIActionParamRevertAndSave::create()
{
    const bool created = CUIActionContainer::create();
    // A repeated create must not add the actions again: six entries would clear and save twice.
    if (getActionCount() == 0) {
        adopt(new CUIActionParamClearSettings(PARI::CParameter::Temp));
        adopt(new CUIActionParamClearSettings(PARI::CParameter::User));
        m_save = adopt(new CUIActionParamApplyAndSave);
    }
    return getChildren()->create() && created;
}

void CUIActionParamRevertAndSave::terminate()
{
    getChildren()->terminate();
    CUIActionContainer::terminate();
}

}  // namespace UICUtil
