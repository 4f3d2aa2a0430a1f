// The setup sub-application of the setup UI, in its least form until issue J14 (the service
// UI's second half and the setup sub-application) replaces it: a sub-application that keeps
// the sub-mode it was last told and whose create makes nothing of its own yet (its actions and
// models come with J14); it confirms a mode change at once. The process-wide switch
// deletePersonalRecursively (false at start) makes the delete action of personal sewing
// programs delete whole folders; the main UI's setup sub-application turns it on.
#pragma once

#include <cstdint>

#include "ui/UICI/IUISubApp.h"

namespace UICStp {

// Set by the main UI's setup sub-application when it initialises.
inline bool deletePersonalRecursively = false;

class CUICStpApp : public UICI::IUISubApp {
public:
    explicit CUICStpApp(OXF::OMThread* thread) : IUISubApp(thread) {}

    std::string getName() const override { return "UISubAppSetup"; }

    // Its own actions and models, not its children's create: true.
    bool create() override { return true; }
    void onInitialize(UICI::CUIConfirmationTokenPtr) override {}
    void onDeinitialize(UICI::CUIConfirmationTokenPtr) override {}
    void onSystemModeChanged(std::int32_t runMode, std::int32_t subMode) override;

    std::int32_t getSetupSubMode() const { return m_setupSubMode; }

private:
    std::int32_t m_setupSubMode = 0;
};

}  // namespace UICStp
