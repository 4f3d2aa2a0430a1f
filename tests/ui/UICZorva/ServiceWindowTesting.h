// The fixture of the service window's tests: a system with the bus on the stepped tick, the
// service sub-application made on the UI worker with its window built into a 480 x 272 display
// over the fixture pictures and the shipped fonts, and recorders of what the screens ask of the
// machine (service sub-modes on the bus, system modes). Kit ticks (50 ms) and framework ticks
// (10 ms) are stepped by the test.
#pragma once

#include "ui/UICUtil/KeyFunctionTesting.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "support/BuildPaths.h"
#include "support/GoldenImage.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUIModelSYMMode.h"
#include "ui/UICUtil/CUISkins.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UICUtil/CUIVisualStyleFactory.h"
#include "ui/UICZorva/CUISubAppService.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UICZorva/WindowKitTesting.h"
#include "ui/UICZorva/MainDisplaySize.h"
#include "ui/UICZorva/screens/CUIWinService.h"
#include "ui/UICZorva/screens/ScreenDump.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFTextProvider.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPendingArea.h"

namespace service_testing {

using namespace key_function_testing;
using PARI::CParameter;
using PARI::CVariant;

constexpr int kWidth = 480;
constexpr int kHeight = 272;

// The service sub-modes the screens ask for on the bus.
class ServiceModes : public MSBI::CMsgHandler {
public:
    std::string getName() const override { return "SRV"; }
    void onMsgEnterServiceMode(const MSBI::CMsgEnterServiceMode& m) override
    {
        std::lock_guard lock(mutex);
        subModes.push_back(m.getSubMode());
    }
    std::vector<std::int32_t> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(subModes, {});
    }

private:
    std::mutex mutex;
    std::vector<std::int32_t> subModes;
};

class SystemModes : public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeReceiver {
public:
    void receive(const MACI::CMsgMACChangeSystemMode& m) override
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::to_string(m.getRunMode()) + "/" + std::to_string(m.getSubMode()));
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }

private:
    std::mutex mutex;
    std::vector<std::string> lines;
};

// The message boxes of a test that gives none of its own, as the running program always has a
// factory: each is noted and left unconfirmed.
class UnansweredBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter*, UICUtil::IUIWinMsgBox**) override
    {
        ADD_FAILURE() << "an unexpected message box " << kind << " \"" << (text != nullptr ? text : "") << "\"";
        return UICUtil::IUIWinMsgBox::kNotConfirmed;
    }
};

class ServiceWindowTest : public KeyFunctionTest, protected window_kit_testing::WindowKit {
protected:
    void SetUp() override
    {
        KeyFunctionTest::SetUp();
        UICUtil::IUIWinMsgBox::IFactory::setInstance(new UnansweredBoxes);
        UICZorva::CVX2Fonts::resetSlots();
        UICZorva::setMainDisplaySize();
        startWith({{46, {21}}});
        copyKitFiles(root);
        modes = &makeOn<SystemModes>(tst);
        tst.run([&] { modes->subscribe(); });
        services.setAccepting(MSBI::kMsgEnterServiceMode, true);
        ASSERT_TRUE(services.subscribe(5));
        mode(2, 0);
        ui.run([&] {
            kitUp();
            app = new UICZorva::CUISubAppService(nullptr);
            ASSERT_TRUE(app->create());
            ASSERT_TRUE(app->startOnThread(ui.thread));
            window = app->getWindow();
        });
        // As the main application does when the service run mode is entered.
        ASSERT_TRUE(window_kit_testing::initializeSubApp(ui, app));
        settle();
    }
    void TearDown() override
    {
        ui.run([&] {
            if (window) window->release();
            settleHere();
        });
        if (app != nullptr) {
            EXPECT_TRUE(window_kit_testing::endSubApp(ui, app, [&] { settleHere(); }));
        }
        app = nullptr;
        window = nullptr;
        ui.run([&] {
            settleHere();
            kitDown();
        });
        ui.flush();
        services.unsubscribe();
        UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
        UICZorva::CVX2Fonts::resetSlots();
        KeyFunctionTest::TearDown();
    }

    // What the UI worker sends while it settles is taken too.
    void settle()
    {
        ui.flush();
        tst.flush();
        ui.run([&] { settleHere(); });
        tst.flush();
    }
    // The sub-application told of the system mode (2 or 4), as the main application tells it:
    // it sets the sub-mode and shows the window.
    void show(std::int32_t subMode = 0, std::int32_t runMode = 2)
    {
        ui.run([&] {
            app->onSystemModeChanged(runMode, subMode);
            settleHere();
        });
        settle();
    }
    void setSubMode(std::int32_t subMode) { show(subMode); }
    void welcomeText(const char* text)
    {
        MMU::CRcPtr<CParameter> parameter(new CParameter(259, new CVariant(std::string(text)), nullptr, nullptr));
        tst.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
        settle();
    }
    void post(std::uint16_t type, int x, int y)
    {
        ui.run([&] {
            PegMessage mesg(type, nullptr);
            mesg.Point = PegPoint{std::int16_t(x), std::int16_t(y)};
            queue.Push(mesg);
            settleHere();
        });
        settle();
    }
    void tap(int x, int y)
    {
        post(PM_LBUTTONDOWN, x, y);
        post(PM_LBUTTONUP, x, y);
    }
    // The service sub-modes asked for so far, once the UI worker and then the bus have handled
    // everything queued to them.
    std::vector<std::int32_t> asked()
    {
        settle();
        if (!busRunner) busRunner = &make<thread_manager_testing::OnThread>(bus->getThread());
        EXPECT_TRUE(busRunner->run([] {}));
        return services.take();
    }
    // The system modes asked for so far, once the test worker has taken them.
    std::vector<std::string> requested()
    {
        settle();
        return modes->take();
    }

    UIF::CUIFWidget* find(const char* id) const { return window->getScreen().find(id); }
    UIF::CUIFWidget& widget(const char* id) const { return present(find(id), id); }
    static int cardOf(UIF::CUIFWidget* widget)
    {
        auto* deck = dynamic_cast<UIF::CUIFCardDeck*>(widget);
        if (!deck || !deck->getCurrentCard()) return -1;
        for (std::size_t i = 0; i < deck->getCardCount(); ++i) {
            if (deck->getCard(i) == deck->getCurrentCard()) return int(i);
        }
        return -1;
    }
    int card(const char* id) const { return cardOf(find(id)); }
    // The aspect the widget draws (0 normal, 2 selected, 4 active and so on).
    int aspectOf(const char* id)
    {
        int aspect = -1;
        ui.run([&] {
            UIF::CUIFWidget* widget = find(id);
            if (widget) aspect = widget->getStateIndex();
        });
        return aspect;
    }
    // The value of the widget's value model.
    float valueOf(const char* id)
    {
        float value = -1.0f;
        ui.run([&] {
            auto* model = dynamic_cast<UIF::CUIFValueModel*>(widget(id).getPresentationModel());
            ASSERT_NE(model, nullptr);
            value = model->getValue();
        });
        return value;
    }
    // The text the widget's model gives for its value; "" without one.
    std::string valueText(const char* id)
    {
        std::string text;
        ui.run([&] {
            UIF::CUIFPresentationModel* model = widget(id).getPresentationModel();
            UIF::IUIFTextProvider* provider = model ? model->getValueTextProvider() : nullptr;
            text = provider && provider->getText() ? provider->getText() : "";
        });
        return text;
    }
    bool visible(const char* id) const
    {
        UIF::CUIFWidget* widget = find(id);
        return widget && widget->isVisible();
    }
    // Whether the widget is drawn: on a shown card of every deck above it, and not hidden by its
    // model.
    bool drawn(const char* id)
    {
        bool shown = false;
        ui.run([&] {
            UIF::CUIFWidget* widget = find(id);
            shown = widget && widget->StatusIs(PSF_VISIBLE) && widget->isVisible();
        });
        return shown;
    }

    ::testing::AssertionResult matchesGolden(const std::string& name)
    {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        ui.run([&] {
            settleHere();
            presentation.Redraw(presentation.mReal);
            result = testing_support::matchesGolden(screen.GetDrawingRow(0), kWidth, kHeight, kWidth,
                                                    testing_support::goldenFile("ui/UICZorva", name));
        });
        return result;
    }

    UICZorva::CUISubAppService* app = nullptr;
    UICZorva::CUIWinService* window = nullptr;
    SystemModes* modes = nullptr;
    ServiceModes services;
    thread_manager_testing::OnThread* busRunner = nullptr;
};

}  // namespace service_testing
