/*
 * A save replaces the kept list with what the parameter set returns for each id, and a restore
 * sends that list back as change requests. The actions hold only a plain pointer to the object
 * that owns the list, so they must not be executed after its terminate. There is one list per
 * owner, so the save actions of one owner replace each other's snapshot.
 */
#include "ui/UICUtil/CUIActionSaveRestoreParams.h"

#include <utility>

#include "framework/TCSI/Assertion.h"
#include "ui/UICI/CUIParameters.h"

namespace UICUtil {

CUIActionSaveRestoreParams::CActionSave::CActionSave(CUIActionSaveRestoreParams* owner, std::vector<std::int32_t> ids)
    : m_owner(owner), m_ids(std::move(ids))
{
    QEL_ASSERT(owner != nullptr);
}

void CUIActionSaveRestoreParams::CActionSave::execute(float)
{
    m_owner->save(m_ids);
}

CUIActionSaveRestoreParams::CActionRestore::CActionRestore(CUIActionSaveRestoreParams* owner) : m_owner(owner)
{
    QEL_ASSERT(owner != nullptr);
}

void CUIActionSaveRestoreParams::CActionRestore::execute(float)
{
    m_owner->restore();
}

CUIActionSaveRestoreParams::CUIActionSaveRestoreParams(UICI::CUIParameters* source) : m_source(source)
{
    QEL_ASSERT(source != nullptr);
}

UICI::IUIAction* CUIActionSaveRestoreParams::createSaveAction(std::int32_t first)
{
    return new CActionSave(this, {first});
}

UICI::IUIAction* CUIActionSaveRestoreParams::createSaveAction(std::int32_t first, std::int32_t second)
{
    return new CActionSave(this, {first, second});
}

UICI::IUIAction* CUIActionSaveRestoreParams::createSaveAction(std::int32_t first, std::int32_t second, std::int32_t third)
{
    return new CActionSave(this, {first, second, third});
}

// Takes no ids: the action puts back whatever the latest save kept.
UICI::IUIAction* CUIActionSaveRestoreParams::createRestoreAction()
{
    return new CActionRestore(this);
}

void CUIActionSaveRestoreParams::save(const std::vector<std::int32_t>& ids)
{
    m_saved.clear();
    // Null results are kept too, so the count equals the number of ids. Three ids with one never
    // announced give three entries, but two requests on restore.
    for (std::int32_t id : ids) m_saved.push_back(m_source->readParameter(id));
}

void CUIActionSaveRestoreParams::restore()
{
    for (const MMU::CRcPtrConst<PARI::CParameter>& saved : m_saved) {
        if (!saved.isNull()) send(saved);
    }
}

void CUIActionSaveRestoreParams::terminate()
{
    m_saved.clear();
    delete this;
}

}  // namespace UICUtil
