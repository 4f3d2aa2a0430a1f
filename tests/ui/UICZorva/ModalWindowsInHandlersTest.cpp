// Modal windows that the main UI opens from inside its own work, on the window thread whose
// modal loop serves the thread's queue as the host window does: the calibration's failure window
// (the action takes its end while the window is open) and the profile name box (an announcement,
// the profiles' end and a close request arriving while it is open). Nothing may crash, and what
// the window was opened for finishes when it closes.
#include "MsgBoxTesting.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/PDCI/PointingMessages.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CVariant.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "platform/peg/PegWindow.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICZorva/CUIActionCalibrateTouch.h"
#include "ui/UICZorva/CUIModelKMTMode.h"
#include "ui/UICZorva/CUIProfile.h"

namespace modal_windows_in_handlers {

using msgbox_window_testing::MsgBoxWindowTest;
using PARI::CParameter;
using PARI::CVariant;
using UICZorva::CUIActionCalibrateTouch;
using UICZorva::CUIProfile;
using UICUtil::IUIWinMsgBox;

// The box factory of the main application, noting the box it runs.
class WatchedBoxes : public IUIWinMsgBox::IFactory {
public:
    std::int32_t execute(std::int32_t kind, const char* text, CParameter* parameter, IUIWinMsgBox** openBox) override
    {
        kinds.push_back(kind);
        const std::int32_t result = m_boxes.execute(kind, text, parameter, &open);
        open = nullptr;
        if (openBox != nullptr) *openBox = nullptr;
        return result;
    }
    std::vector<std::int32_t> kinds;
    IUIWinMsgBox* open = nullptr;

private:
    UICZorva::CUIWinMsgBox::CFactory m_boxes;
};

class Saves : public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver {
public:
    Saves() { subscribe(); }
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { ++count; }
    std::atomic<int> count{0};
};

class ModalWindowsInHandlersTest : public MsgBoxWindowTest {
protected:
    void SetUp() override
    {
        MsgBoxWindowTest::SetUp();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        PDCI::CMsgPDCPointingStateChanged::resetState();
        ASSERT_TRUE(tool->run([&] {
            changes = std::make_unique<uici_testing::ChangeProbe>(std::initializer_list<std::int32_t>{646, 662, 664, 665, 661});
            saves = std::make_unique<Saves>();
            announcer = std::make_unique<PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender>();
        }));
    }
    void TearDown() override
    {
        if (action != nullptr) onWindowThread([&] { static_cast<UICI::IUIThing*>(action)->terminate(); });
        onWindowThread([] {
            CUIProfile::deleteInstance();
            UICZorva::CUIModelKMTMode::deleteInstance();
        });
        ASSERT_TRUE(tool->run([&] {
            changes.reset();
            saves.reset();
            announcer.reset();
        }));
        PARI::CMsgPARParameterChanged::resetLastParameters();
        PDCI::CMsgPDCPointingStateChanged::resetState();
        MsgBoxWindowTest::TearDown();
    }

    // The open modal window of the kit, null when there is none.
    PegWindow* openModal()
    {
        PegWindow* found = nullptr;
        onWindowThread([&] {
            for (PegThing* t = host.presentation != nullptr ? host.presentation->First() : nullptr; t != nullptr; t = t->Next()) {
                auto* window = dynamic_cast<PegWindow*>(t);
                if (window != nullptr && window->IsModal() && !window->ExecuteDone()) found = window;
            }
        });
        return found;
    }
    bool in(CUIActionCalibrateTouch::EState state)
    {
        bool is = false;
        onWindowThread([&] { is = action->isIn(state); });
        return is;
    }
    // As the parameter package announces a value.
    void announce(std::int32_t id, CVariant* value)
    {
        MMU::CRcPtr<CParameter> parameter(new CParameter(id));
        parameter->setTemp(value);
        ASSERT_TRUE(tool->run([&] { announcer->send(parameter); }));
    }
    // The requests of the parameter so far.
    std::vector<const CVariant*> requested(std::int32_t id)
    {
        std::vector<const CVariant*> values;
        for (const auto& request : changes->requests()) {
            if (request->getId() == id) values.push_back(request->getValue(CParameter::Temp, true));
        }
        return values;
    }

    CUIActionCalibrateTouch* action = nullptr;
    std::unique_ptr<uici_testing::ChangeProbe> changes;
    std::unique_ptr<Saves> saves;
    std::unique_ptr<PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender> announcer;
};

}  // namespace modal_windows_in_handlers

using modal_windows_in_handlers::ModalWindowsInHandlersTest;
using testing_support::eventually;
using UICZorva::CUIActionCalibrateTouch;
using UICZorva::CUIProfile;

TEST_F(ModalWindowsInHandlersTest, TheCalibrationEndsWhileItsFailureWindowIsOpenAndOkStillClosesTheWindow)
{
    onWindowThread([&] {
        action = new CUIActionCalibrateTouch;
        ASSERT_TRUE(action->create());
        ASSERT_TRUE(action->connect());
        ASSERT_TRUE(action->startOnThread(window));
        action->setStartedByRunMode();
        action->execute(0.0f);
    });
    ASSERT_TRUE(eventually([&] { return in(CUIActionCalibrateTouch::kPoint1); }));
    onWindowThread([&] {
        for (int point = 0; point < 3; ++point) action->onPointDone(true);
    });
    ASSERT_TRUE(eventually([&] { return in(CUIActionCalibrateTouch::kWaitForConfirmation); }));
    onWindowThread([&] { action->onCalibrationDone(false); });
    ASSERT_TRUE(eventually([&] { return openModal() != nullptr; })) << "Calibration failed!";
    PegWindow* failure = openModal();
    std::string title;
    onWindowThread([&] {
        auto* dialog = dynamic_cast<PegDialog*>(failure);
        title = dialog != nullptr ? dialog->GetTitle() : "not a dialog";
    });
    EXPECT_EQ(title, "Touch Calibration");
    EXPECT_TRUE(in(CUIActionCalibrateTouch::kIdle)) << "the action's step has ended before the window runs";

    // Its sub-application goes while the window is open: the action ends then.
    onWindowThread([&] { static_cast<UICI::IUIThing*>(action)->terminate(); });
    action = nullptr;
    onWindowThread([] {});
    ASSERT_EQ(openModal(), failure) << "still open";
    PegRect client;
    onWindowThread([&] { client = failure->mClient; });
    touch((client.wLeft + client.wRight) / 2, client.wBottom - 20);
    EXPECT_TRUE(eventually([&] { return openModal() == nullptr; })) << "OK closes it";
}

TEST_F(ModalWindowsInHandlersTest, WhileTheNameBoxIsOpenAnnouncementsAreTakenAndTheProfilesMayGoAndTheSaveEndsWhenItCloses)
{
    auto* boxes = new modal_windows_in_handlers::WatchedBoxes;
    CUIProfile* profile = nullptr;
    onWindowThread([&] {
        UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes);
        profile = CUIProfile::getInstance();
    });
    announce(664, new PARI::CVariant(std::vector<std::string>{"P0", "P1", "P2"}));
    announce(658, new PARI::CVariant(std::vector<std::int32_t>{10, 11, 12}));
    announce(661, new PARI::CVariant(std::vector<double>{1.0, 2.0, 3.0}));
    announce(646, new PARI::CVariant(std::int32_t(11)));
    announce(14, new PARI::CVariant(2.5f));
    announce(665, new PARI::CVariant(std::string()));
    announce(662, new PARI::CVariant(std::int32_t(1)));
    ASSERT_TRUE(eventually([&] { return requested(646).size() == 1; })) << "profile 1 applied";

    // Written by the window thread, also after a failed test.
    auto saved = std::make_shared<std::atomic<bool>>(false);
    onWindowThread([&] {
        UICUtil::runInOwnHandler(window, [profile, saved] {
            profile->saveProfile(-1);
            *saved = true;
        });
    });
    ASSERT_TRUE(eventually([&] {
        bool shown = false;
        onWindowThread([&] { shown = boxes->open != nullptr && boxes->open->isShown(); });
        return shown;
    })) << "the name box";
    EXPECT_EQ(boxes->kinds, std::vector<std::int32_t>{5});

    // Another profile chosen meanwhile: applied while the box is open.
    announce(662, new PARI::CVariant(std::int32_t(2)));
    ASSERT_TRUE(eventually([&] { return requested(646).size() == 2; }));
    EXPECT_EQ(requested(646).back()->getDouble(), 12.0);
    EXPECT_FALSE(*saved);
    // The stitch-regulation screens go and let the profiles go.
    onWindowThread([] { CUIProfile::deleteInstance(); });
    EXPECT_FALSE(*saved);

    // A close request ends the box unconfirmed: the profile save was asked for stores "...".
    const int savesBefore = saves->count;
    sendClose(0);
    ASSERT_TRUE(eventually([&] { return saved->load(); }));
    // The requests reach the probe on its own thread.
    ASSERT_TRUE(eventually([&] { return !requested(664).empty() && !requested(661).empty(); }));
    EXPECT_EQ(requested(665).back()->getString(), "...");
    EXPECT_EQ(requested(664).back()->getStringVector(), (std::vector<std::string>{"P0", "...", "P2"})) << "entry 1, as asked";
    EXPECT_EQ(requested(661).back()->getDoubleVector(), (std::vector<double>{1.0, 2.5, 3.0}));
    EXPECT_TRUE(eventually([&] { return saves->count > savesBefore; }));
}
