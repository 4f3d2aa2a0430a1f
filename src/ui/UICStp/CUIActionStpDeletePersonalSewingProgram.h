// The deletion of the user's personal sewing programs that runs before a reset to factory:
// for a scope that covers sewing (8 or 12) it asks the MyCombination catalogue to delete all
// its entries in all folders (or, while the setup sub-application has not been initialised,
// to empty them) and then the Personal catalogue to delete all its entries. For the embroidery
// scope alone (4) it does nothing. The requests are events to the catalogues; the action does
// not wait for them. The reset-to-factory model sets its scope.
//
// A thing of the setup sub-application: create takes a reference on the action itself,
// terminate gives it back. Window thread.
#pragma once

#include <cstdint>

#include "parameters/PARI/IAppScope.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICUtil {
class CUIStorageDeviceCatalog;
}

namespace UICStp {

// Set once the main UI's setup sub-application has been initialised (false at start, never
// cleared): then the personal combinations are deleted folder by folder.
inline bool setupInitialised = false;

class CUIActionStpDeletePersonalSewingProgram : public UICI::IUIThing, public UICI::IUIAction, public PARI::IAppScope {
public:
    // Either catalogue may be null; neither is owned.
    CUIActionStpDeletePersonalSewingProgram(UICUtil::CUIStorageDeviceCatalog* personal, UICUtil::CUIStorageDeviceCatalog* myCombination)
        : m_myCombination(myCombination), m_personal(personal)
    {
    }

    bool create() override;
    bool connect() override { return true; }
    void terminate() override;

    using IUIAction::execute;
    // The value is ignored.
    void execute(float value) override;

    std::int32_t getAppScope() const override { return m_scope; }
    void setAppScope(std::int32_t scope) override { m_scope = scope; }

private:
    std::int32_t m_scope = kDefaultScope;
    UICUtil::CUIStorageDeviceCatalog* m_myCombination;
    UICUtil::CUIStorageDeviceCatalog* m_personal;
};

}  // namespace UICStp
