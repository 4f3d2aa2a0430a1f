// Helpers of the hoop model's tests: a fixture with the display thread and the module fake on
// threads of their own, a recording hoop observer, and hand-made hoops.
#pragma once

#include "messaging/MessagingTesting.h"

#include <string>
#include <vector>

#include "support/FakeEmbroideryModule.h"
#include "ui/UICEby/CUICEbyModelHoop.h"

namespace hoop_testing {

// Notes every callback by name.
struct RecordingHoopCB : UICEby::IUIEbyHoopCB {
    void hoopAttached() override { calls.emplace_back("hoopAttached"); }
    void hoopTypeChanged() override { calls.emplace_back("hoopTypeChanged"); }
    void hoopDataChanged() override { calls.emplace_back("hoopDataChanged"); }
    void hoopIdle() override { calls.emplace_back("hoopIdle"); }
    void hoopMovingNotAllowed() override { calls.emplace_back("hoopMovingNotAllowed"); }
    void noHoopAttached() override { calls.emplace_back("noHoopAttached"); }
    void hoopPosChanged() override { calls.emplace_back("hoopPosChanged"); }
    void hoopMoving() override { calls.emplace_back("hoopMoving"); }
    void hoopSelectionChanged() override { calls.emplace_back("hoopSelectionChanged"); }
    std::vector<std::string> take()
    {
        std::vector<std::string> all;
        all.swap(calls);
        return all;
    }
    std::vector<std::string> calls;
};

inline EBYI::CMsgEBYHoopStatus status(std::int32_t type, std::int32_t moving, std::int32_t x = 0, std::int32_t y = 0, bool xOk = false,
                                      bool yOk = false)
{
    return EBYI::CMsgEBYHoopStatus(type, moving, x, y, xOk, yOk);
}

// Adds a line from (x0, y0) to (x1, y1).
inline void addLine(HGD::CLineCollection& lines, int x0, int y0, int x1, int y1)
{
    lines.addLine(new HGD::CLine(HGD::CPoint(static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0)),
                                 HGD::CPoint(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1))));
}

// The display thread "UIT" with a hoop model on it, and the module fake on "MOD".
class HoopModelTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        ui = worker("UIT");
        moduleThread = worker("MOD");
        module = &makeOn<testing_support::FakeEmbroideryModule>(moduleThread);
    }
    void TearDown() override
    {
        if (hoop != nullptr) ui.run([&] { delete hoop; });
        hoop = nullptr;
        MessagingTest::TearDown();
    }
    // The model, made on the display thread with the observer registered.
    UICEby::CUICEbyModelHoop& makeHoop()
    {
        ui.run([&] {
            hoop = new UICEby::CUICEbyModelHoop(ui.thread);
            hoop->create();
            hoop->addHoopCB(&observer);
        });
        return *hoop;
    }
    void on(std::function<void()> action) { ui.run(std::move(action)); }
    // The module's journal once everything sent so far has arrived.
    std::vector<std::string> moduleJournal()
    {
        ui.flush();
        moduleThread.flush();
        return module->takeJournal();
    }

    messaging_testing::Worker ui{};
    messaging_testing::Worker moduleThread{};
    testing_support::FakeEmbroideryModule* module = nullptr;
    UICEby::CUICEbyModelHoop* hoop = nullptr;
    RecordingHoopCB observer;
};

}  // namespace hoop_testing
