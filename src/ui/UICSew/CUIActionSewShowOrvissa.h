// The action that opens the fabric and technique advisor's window: nothing while the sewing
// run is active (the last CMsgUSSSet had Activate true) or while no advisor window factory is
// registered (traced). A thing of the sewing sub-application: create takes a reference on the
// action itself, terminate gives it back. Window thread.
#pragma once

#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICSew {

class CUICSewOrvissa;

class CUIActionSewShowOrvissa : public UICI::IUIThing, public UICI::IUIAction {
public:
    // A failed check without an advisor (which is not owned).
    explicit CUIActionSewShowOrvissa(CUICSewOrvissa* advisor);

    bool create() override;
    void terminate() override;
    using UICI::IUIAction::execute;
    void execute(float value) override;

private:
    CUICSewOrvissa* m_advisor;
};

}  // namespace UICSew
