// Helpers of the message-box tests: the window thread running the kit's own presentation loop
// over a 480 x 272 screen, with the shipped data's fonts and pictures and the box factory the
// main application registers; boxes run in handlers of their own on that thread, touches reach
// them as pen messages, close requests come from a tool thread, and the screen is read back
// after a full redraw.
#pragma once

#include "support/BuildPaths.h"
#include "ui/UITesting.h"

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "platform/peg/L32Screen.h"
#include "serialisation/SERI/IFileContainer.h"
#include "support/GoldenImage.h"
#include "ui/UICI/CMsgUICMessageBoxClose.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUISkins.h"
#include "ui/UICUtil/RunInOwnHandler.h"
#include "ui/UICZorva/CUIWinMsgBox.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPendingArea.h"

namespace msgbox_window_testing {

using testing_support::eventually;
using UICUtil::IUIWinMsgBox;
using UICZorva::CUIWinMsgBox;

constexpr int kWidth = 480;
constexpr int kHeight = 272;

// The kit's presentation loop over a queue, as the host window runs it, drawing into a screen
// of the display's size.
class KitHost : public UUII::IUUIWinMsgAdapter {
public:
    struct State {
        std::atomic<bool> running{false};
        PegPresentationManager* presentation = nullptr;
        L32Screen* screen = nullptr;
    };
    explicit KitHost(State& state) : m_state(state) {}
    void run(SYMI::CConfirmationTokenPtr token) override
    {
        UUII::CQelPegMessageQueue queue;
        PegPresentationManager presentation(PegRect(0, 0, kWidth - 1, kHeight - 1));
        L32Screen screen(PegRect(0, 0, kWidth - 1, kHeight - 1));
        PegThing::SetScreenPtr(&screen);
        PegThing::SetMessageQueuePtr(&queue);
        PegThing::SetPresentationManagerPtr(&presentation);
        m_state.presentation = &presentation;
        m_state.screen = &screen;
        token = nullptr;
        m_state.running = true;
        presentation.Execute();
        PegThing::SetPresentationManagerPtr(nullptr);
        PegThing::SetMessageQueuePtr(nullptr);
        PegThing::SetScreenPtr(nullptr);
        m_state.presentation = nullptr;
        m_state.screen = nullptr;
        m_state.running = false;
    }

private:
    State& m_state;
};

// Sends close requests from its thread.
class CloseSender : public UICI::CMsgUICMessageBoxClose::CMsgUICMessageBoxCloseSender {};

// One request running on the window thread.
struct RunningBox {
    std::atomic<bool> done{false};
    std::atomic<std::int32_t> result{-1};
    IUIWinMsgBox* open = nullptr;
};

class MsgBoxWindowTest : public ui_testing::WindowThreadTest {
protected:
    void SetUp() override
    {
        WindowThreadTest::SetUp();
        FSAI::IAbstractFactory::deleteInstance();
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(QEL_SHIPPED_DATA_DIR));
        FSAWin32::CZipFileContainer::registerContainerType();
        UICZorva::CVX2Fonts::resetSlots();
        window->startWinLoop(new KitHost(host), hostStarted.token());
        ASSERT_TRUE(eventually([&] { return host.running.load(); }));
        tool = &make<thread_manager_testing::OnThread>(registered("TOOL", 20).getThread());
        ASSERT_TRUE(tool->run([&] { closer = std::make_unique<CloseSender>(); }));
        onWindowThread([&] {
            fonts = std::make_unique<UICZorva::CVX2Fonts>();
            bitmaps = new UICUtil::CUIBitmapStreamFactory;
            UIF::CUIFLoadableBitmapProvider::freeAll();
            IUIWinMsgBox::IFactory::setInstance(new CUIWinMsgBox::CFactory);
        });
    }
    void TearDown() override
    {
        for (RunningBox& box : m_boxes) {
            if (!box.done) onWindowThread([&box] {
                    if (box.open) box.open->endModal(IUIWinMsgBox::kNotConfirmed);
                });
            EXPECT_TRUE(eventually([&box] { return box.done.load(); }));
        }
        onWindowThread([&] {
            IUIWinMsgBox::IFactory::deleteInstance();
            UIF::CUIFLoadableBitmapProvider::freeAll();
            UICUtil::CUISkins::CBackgroundImagePresentationModel::destroyInstance();
            delete bitmaps;
            fonts.reset();
        });
        ASSERT_TRUE(tool->run([&] { closer.reset(); }));
        SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
        UICZorva::CVX2Fonts::resetSlots();
        WindowThreadTest::TearDown();
    }

    // A request's record, kept until the end of the test (the window thread writes to it).
    RunningBox& newBox() { return m_boxes.emplace_back(); }
    // Opens the box in a handler of its own and waits until it is shown.
    void open(RunningBox& box, std::int32_t type, const std::string& text, PARI::CParameter* parameter = nullptr)
    {
        onWindowThread([&box, type, text, parameter, this] {
            UICUtil::runInOwnHandler(window, [&box, type, text, parameter] {
                box.result = IUIWinMsgBox::execute(type, text.c_str(), parameter, &box.open);
                box.done = true;
            });
        });
        ASSERT_TRUE(eventually([&] { return shown(box); })) << type;
    }
    bool shown(RunningBox& box)
    {
        bool is = false;
        onWindowThread([&] { is = box.open != nullptr && box.open->isShown(); });
        return is;
    }
    // The box's widget of the id while it is shown.
    UIF::CUIFWidget* widget(RunningBox& box, const char* id)
    {
        UIF::CUIFWidget* found = nullptr;
        onWindowThread([&] {
            if (auto* shownBox = dynamic_cast<CUIWinMsgBox*>(box.open)) found = shownBox->getBuilt().find(id);
        });
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    // The card the top deck shows.
    UIF::CUIFWidget* shownPage(RunningBox& box)
    {
        UIF::CUIFWidget* page = nullptr;
        auto* deck = dynamic_cast<UIF::CUIFCardDeck*>(widget(box, "topDeck"));
        onWindowThread([&] {
            if (deck && deck->getCurrentCard()) page = deck->getCurrentCard()->getWidget();
        });
        return page;
    }
    // A press and a release at the point, both handled.
    void touch(int x, int y)
    {
        push(PM_LBUTTONDOWN, x, y);
        push(PM_LBUTTONUP, x, y);
        onWindowThread([] {});
    }
    void touchCentre(RunningBox& box, const char* id)
    {
        UIF::CUIFWidget* w = widget(box, id);
        if (w == nullptr) return;
        touch((w->mReal.wLeft + w->mReal.wRight) / 2, (w->mReal.wTop + w->mReal.wBottom) / 2);
    }
    void sendClose(std::int32_t boxId)
    {
        ASSERT_TRUE(tool->run([&] { closer->send(boxId); }));
    }
    bool ends(RunningBox& box, std::int32_t result)
    {
        return eventually([&] { return box.done.load(); }) && box.result == result;
    }
    // The whole screen after a full redraw.
    std::vector<COLORVAL> pixels()
    {
        std::vector<COLORVAL> p;
        onWindowThread([&] {
            UIF::CUIFPendingArea::flushInvalidArea();
            host.presentation->Redraw(host.presentation->mReal);
            const COLORVAL* first = host.screen->GetDrawingRow(0);
            p.assign(first, first + std::size_t(kWidth) * kHeight);
        });
        return p;
    }
    // Whether a trace line of the main UI holds the text.
    bool traced(const std::string& text)
    {
        for (const std::string& line : lines.texts("UICW6")) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    static std::uint32_t at(const std::vector<COLORVAL>& p, int x, int y) { return p[std::size_t(y) * kWidth + x] & PegRGBMask; }
    ::testing::AssertionResult looksLike(const std::string& golden)
    {
        const std::vector<COLORVAL> p = pixels();
        return testing_support::matchesGolden(p.data(), kWidth, kHeight, kWidth, testing_support::goldenFile("ui/UICZorva", golden));
    }

    KitHost::State host;
    ui_testing::StepDone hostStarted;
    thread_manager_testing::OnThread* tool = nullptr;
    std::unique_ptr<CloseSender> closer;
    std::unique_ptr<UICZorva::CVX2Fonts> fonts;
    UICUtil::CUIBitmapStreamFactory* bitmaps = nullptr;
    // Written on the window thread by boxes that note their end.
    std::vector<std::string> endOrder;

private:
    std::deque<RunningBox> m_boxes;
};

}  // namespace msgbox_window_testing
