// The subsystem manager of the machine's display application ("UIC", on the window thread): in
// the create step it makes the main application (CUIMainApp) and creates it; the other steps
// go to the main application as the UI manager base maps them. The main application ends
// itself after the terminate step.
#pragma once

#include "ui/UICI/IUICMGR.h"

namespace UICZorva {

class CUICZorvaMGR : public UICI::IUICMGR {
public:
    static constexpr std::uint32_t defaultPriority = 29;

    std::uint32_t getPriority() const override { return defaultPriority; }
    bool isShareable() const override { return true; }

    void doCreateSubSystem() override;
    // The main application this manager made, while it exists.
    UICI::IUIMainApp* getMainApp() override;

private:
    bool m_created = false;
};

}  // namespace UICZorva
