// A snapshot of a few parameters that can be put back later: the save action keeps the last
// announcement of each of its ids (read through the application's parameter set), the restore
// action sends each kept one as a change request, in order; an id never announced keeps an
// empty entry, which restore skips. The snapshot stays, so a restore can be repeated.
//
// A thing of an application: create and connect succeed, terminate empties the snapshot and
// deletes the object. The actions it makes belong to the caller. Window thread.
//
//     auto* speed = new CUIActionSaveRestoreParams(app->getParameters());
//     UICI::IUIAction* keep = speed->createSaveAction(307);      // SEW_SPEED_LIMIT
//     UICI::IUIAction* back = speed->createRestoreAction();
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CParameter.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICI {
class CUIParameters;
}

namespace UICUtil {

class CUIActionSaveRestoreParams : public UICI::IUIThing, public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    class CActionSave : public UICI::IUIAction {
    public:
        // A null owner is a failed check.
        CActionSave(CUIActionSaveRestoreParams* owner, std::vector<std::int32_t> ids);
        using IUIAction::execute;
        void execute(float) override;

    private:
        CUIActionSaveRestoreParams* m_owner;
        std::vector<std::int32_t> m_ids;
    };

    class CActionRestore : public UICI::IUIAction {
    public:
        // A null owner is a failed check.
        explicit CActionRestore(CUIActionSaveRestoreParams* owner);
        using IUIAction::execute;
        void execute(float) override;

    private:
        CUIActionSaveRestoreParams* m_owner;
    };

    // A null source is a failed check.
    explicit CUIActionSaveRestoreParams(UICI::CUIParameters* source);

    UICI::IUIAction* createSaveAction(std::int32_t first);
    UICI::IUIAction* createSaveAction(std::int32_t first, std::int32_t second);
    UICI::IUIAction* createSaveAction(std::int32_t first, std::int32_t second, std::int32_t third);
    UICI::IUIAction* createRestoreAction();

    bool create() override { return true; }
    bool connect() override { return true; }
    void terminate() override;

    // Replaces the snapshot by the last announcements of the ids.
    void save(const std::vector<std::int32_t>& ids);
    // One change request per kept entry.
    void restore();
    std::size_t getSavedCount() const { return m_saved.size(); }

private:
    UICI::CUIParameters* m_source;
    std::vector<MMU::CRcPtrConst<PARI::CParameter>> m_saved;
};

}  // namespace UICUtil
