// Stand-ins for the display's window manager and UI manager where a test or a fuzz target
// runs the display snapshot service without the UI: the window manager hands out one display
// thing, the UI manager does nothing but hold it.
#pragma once

#include <cstdint>

#include "platform/peg/PegThing.h"
#include "ui/UUII/IUUIMGR.h"

namespace testing_support {

class FakeWindowManager : public UUII::IUUIWindowManager {
public:
    const char* getTitle() override { return "display"; }
    PegThing* getDisplayThing() override { return display; }
    PegThing* getRootThing() override { return display; }
    PegThing* display = nullptr;
};

class FakeUIManager : public UUII::IUUIMGR {
public:
    OXF::OMThread* getWinThread() override { return nullptr; }
    std::uint32_t getPriority() const override { return 29; }
    void doCreateSubSystem() override {}
    void doInitialize(TokenPtr) override {}
    bool doReadConfiguration() override { return true; }
    bool doResolveRelations() override { return true; }
    void doTerminate() override {}
};

} // namespace testing_support
