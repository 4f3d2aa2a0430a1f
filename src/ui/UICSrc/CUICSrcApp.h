// The service sub-application of the service UI, in its least form until issue J14 (the
// service sub-application and its window adapter) replaces it: a sub-application whose create
// makes its sub-mode model (a child; its create is left to the subclass), which the main UI's
// service sub-application sets to the machine's sub-mode. The test commands, production-test
// models and service screens by sub-mode come with J12 and J14.
#pragma once

#include <cstdint>

#include "ui/UICI/IUISubApp.h"

namespace UICUtil {
class CUIModelSYMSubMode;
}

namespace UICSrc {

class CUICSrcApp : public UICI::IUISubApp {
public:
    explicit CUICSrcApp(OXF::OMThread* thread) : IUISubApp(thread) {}

    std::string getName() const override { return "UISubAppService"; }

    // Makes the sub-mode model and adds it to the children: true.
    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr) override {}
    void onDeinitialize(UICI::CUIConfirmationTokenPtr) override {}

    // Null before create.
    UICUtil::CUIModelSYMSubMode* getModelSYMSubMode() const { return m_subModeModel; }

private:
    UICUtil::CUIModelSYMSubMode* m_subModeModel = nullptr;
};

}  // namespace UICSrc
