// The fixture of the stitch-regulator window's tests: a system with the bus on the stepped tick,
// the stitch-regulation sub-application made on the UI worker with its window built into a
// 480 x 272 display over the fixture pictures and the shipped fonts, the parameters of its
// screen announced as the machine would, and recorders of what the screen asks of the machine
// (change requests, mode requests, virtual functions). Kit ticks (50 ms) and framework ticks
// (10 ms) are stepped by the test.
#pragma once

#include "ui/UICUtil/KeyFunctionTesting.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>

#include "interfaces/MACI/ModeRequestMessages.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "support/BuildPaths.h"
#include "support/GoldenImage.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUIModelMaindriveRunning.h"
#include "ui/UICUtil/CUISkins.h"
#include "ui/UICUtil/CUIVisualStyleFactory.h"
#include "ui/UICZorva/CUISubAppKMT.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UICZorva/WindowKitTesting.h"
#include "ui/UICZorva/MainDisplaySize.h"
#include "ui/UICZorva/screens/CUIWinKMT.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPendingArea.h"

namespace kmt_testing {

using namespace key_function_testing;
using PARI::CParameter;
using PARI::CVariant;

constexpr int kWidth = 480;
constexpr int kHeight = 272;

// What the screen asks of the machine.
class Requests : public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeReceiver,
                 public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionReceiver,
                 public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver {
public:
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { ++saves; }
    void receive(const MACI::CMsgMACChangeSystemMode& m) override
    {
        std::lock_guard lock(mutex);
        lines.push_back("mode " + std::to_string(m.getRunMode()) + "/" + std::to_string(m.getSubMode()));
    }
    void receive(const VFMI::CMsgVFMVirtualFunction& m) override
    {
        // 46 is the test's own key.
        if (m.getFunctionId() == 46) return;
        std::lock_guard lock(mutex);
        lines.push_back("vf " + std::to_string(m.getFunctionId()));
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }

    std::atomic<int> saves{0};

private:
    std::mutex mutex;
    std::vector<std::string> lines;
};

// The change requests of one parameter ("<id> = <value>") and the save requests, in the order
// the machine gets them; subscribe on the thread that receives.
class ChangeAndSaveLog : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                         public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver {
public:
    explicit ChangeAndSaveLog(std::int32_t id) : m_id(id) {}
    void subscribe()
    {
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(m_id, true);
        PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver::subscribe();
    }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::to_string(m_id) + " = " + std::to_string(m.getParameter()->getValue(CParameter::Temp, true)->getLong()));
    }
    void receive(const PARI::CMsgPARSaveParameterSettings&) override
    {
        std::lock_guard lock(mutex);
        lines.push_back("save");
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }

private:
    const std::int32_t m_id;
    std::mutex mutex;
    std::vector<std::string> lines;
};

class KmtWindowTest : public KeyFunctionTest, protected window_kit_testing::WindowKit {
protected:
    void SetUp() override
    {
        KeyFunctionTest::SetUp();
        UICZorva::CVX2Fonts::resetSlots();
        UICZorva::setMainDisplaySize();
        // Virtual function 46 on a key of its own, as the machine's map gives it.
        startWith({{46, {21}}});
        copyKitFiles(root);
        requests = &makeOn<Requests>(tst);
        tst.run([&] {
            requests->MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeReceiver::subscribe();
            requests->VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionReceiver::subscribe();
            requests->PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver::subscribe();
            changes = new uici_testing::ChangeProbe({14, 54, 102, 181, 260, 307, 337, 641, 646, 648, 651, 652, 653, 654, 662, 663});
            security = std::make_unique<USSI::CMsgUSSSet::CMsgUSSSetSender>();
        });
        announceDefaults();
        // The machine in stitch-regulated sewing (the last report is process-wide).
        mode(6, 6);
        ui.run([&] {
            kitUp();
            app = new UICZorva::CUISubAppKMT(nullptr);
            ASSERT_TRUE(app->create());
            ASSERT_TRUE(app->startOnThread(ui.thread));
            window = app->getWindow();
            UICUtil::CUIModelMaindriveRunning::getInstance();
        });
        settle();
    }
    void TearDown() override
    {
        ui.run([&] {
            if (window) window->close();
            settleHere();
        });
        if (app != nullptr) {
            EXPECT_TRUE(window_kit_testing::endSubApp(ui, app, [&] { settleHere(); }));
        }
        app = nullptr;
        window = nullptr;
        ui.run([&] {
            settleHere();
            UICUtil::CUIModelMaindriveRunning::destroyInstance();
            kitDown();
        });
        ui.flush();
        tst.run([&] {
            delete changes;
            security.reset();
        });
        UICZorva::CVX2Fonts::resetSlots();
        KeyFunctionTest::TearDown();
    }

    // The parameters of the screen as the shipped sets announce them.
    void announceDefaults()
    {
        announce(new CParameter(14, new CVariant(0.5f), new CVariant(0.0f), new CVariant(1.0f)));
        announce(new CParameter(54, new CVariant(false), new CVariant(false), new CVariant(true)));
        announce(new CParameter(102, new CVariant(false), new CVariant(false), new CVariant(true)));
        announce(new CParameter(181, new CVariant(false), new CVariant(false), new CVariant(true)));
        announce(new CParameter(260, new CVariant(false), new CVariant(false), new CVariant(true)));
        announce(long_(337, 100, 0, 100));
        announce(new CParameter(89, new CVariant(false), new CVariant(false), new CVariant(true)));
        announce(new CParameter(647, new CVariant(120.0f), new CVariant(0.0f), new CVariant(5000.0f)));
        announce(long_(648, 200, 0, 2000));
        announce(long_(257, 3, -100, 100));
        for (std::int32_t id : {650, 676}) announce(new CParameter(id, new CVariant(false), new CVariant(false), new CVariant(true)));
        for (std::int32_t id : {651, 652, 653, 654, 655, 656, 663}) announce(long_(id, 0, 0, 7));
        announce(new CParameter(300, new CVariant(0.5f), new CVariant(0.0f), new CVariant(1.0f)));
        announce(long_(646, 10, 1, 100));
        announce(long_(641, 300, 100, 1000));
        announce(long_(307, 1200, 100, 1200));
        announce(long_(662, 0, 0, 4));
        announce(vector_(658, 10));
        announce(vector_(659, 300));
        announce(vector_(660, 1200));
        auto* tensions = new CParameter(661, nullptr, nullptr, nullptr);
        tensions->setDefault(new CVariant(std::vector<double>{0.5}));
        announce(tensions);
        auto* names = new CParameter(664, nullptr, nullptr, nullptr);
        names->setDefault(new CVariant(std::vector<std::string>{"Standard"}));
        announce(names);
    }
    static CParameter* long_(std::int32_t id, std::int32_t value, std::int32_t min, std::int32_t max)
    {
        return new CParameter(id, new CVariant(value), new CVariant(min), new CVariant(max));
    }
    static CParameter* vector_(std::int32_t id, std::int32_t value)
    {
        auto* parameter = new CParameter(id, nullptr, nullptr, nullptr);
        parameter->setDefault(new CVariant(std::vector<std::int32_t>{value}));
        return parameter;
    }
    // A new value of a parameter over the defaults and limits announced at the start.
    void set(std::int32_t id, double value)
    {
        CParameter* parameter = nullptr;
        switch (id) {
        case 14: parameter = new CParameter(14, new CVariant(0.5f), new CVariant(0.0f), new CVariant(1.0f)); break;
        case 54:
        case 89:
        case 650:
        case 676:
        case 102:
        case 181:
        case 260: parameter = new CParameter(id, new CVariant(false), new CVariant(false), new CVariant(true)); break;
        case 337: parameter = long_(337, 100, 0, 100); break;
        case 647: parameter = new CParameter(647, new CVariant(120.0f), new CVariant(0.0f), new CVariant(5000.0f)); break;
        case 648: parameter = long_(648, 200, 0, 2000); break;
        case 651:
        case 652:
        case 653:
        case 654:
        case 655:
        case 656:
        case 663: parameter = long_(id, 0, 0, 7); break;
        case 646: parameter = long_(646, 10, 1, 100); break;
        case 641: parameter = long_(641, 300, 100, 1000); break;
        case 307: parameter = long_(307, 1200, 100, 1200); break;
        default: FAIL() << "no limits for " << id;
        }
        const CVariant* def = parameter->getValue(CParameter::Default, false);
        if (def->isBool()) {
            parameter->setTemp(new CVariant(value != 0.0));
        } else if (def->isLong()) {
            parameter->setTemp(new CVariant(std::int32_t(value)));
        } else {
            parameter->setTemp(new CVariant(float(value)));
        }
        announce(parameter);
    }
    void announce(CParameter* parameter)
    {
        MMU::CRcPtr<CParameter> counted(parameter);
        tst.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(counted); });
        settle();
    }

    // What the UI worker sends while it settles (a save from a released tree) is taken too.
    void settle()
    {
        ui.flush();
        tst.flush();
        ui.run([&] { settleHere(); });
        tst.flush();
    }
    // The mode requests and virtual functions so far, once the test worker has taken what was sent.
    std::vector<std::string> taken()
    {
        settle();
        return requests->take();
    }
    // The screen built and the sewing card shown (the active flag 0), the slide-in finished.
    void showSewing()
    {
        ui.run([&] {
            window->build(&presentation);
            settleHere();
        });
        setActive(0.0f);
        ticks(10);
    }
    void setActive(float value)
    {
        ui.run([&] {
            window->getModelActive()->setValue(value);
            settleHere();
        });
        settle();
    }
    // Kit ticks of 50 ms.
    void ticks(int n)
    {
        ui.run([&] { ticksHere(n); });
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
    void upperShaftSecurity(bool active)
    {
        tst.run([&] { security->send(active); });
        settle();
    }

    UIF::CUIFWidget* find(const char* id) const { return window->getScreen().find(id); }
    UIF::CUIFWidget& widget(const char* id) const { return present(find(id), id); }
    // Every widget built from a node whose model word is the given one, in building order.
    std::vector<UIF::CUIFWidget*> widgetsOnModel(const std::string& word) const
    {
        std::vector<UIF::CUIFWidget*> found;
        const UICZorva::screens::CBuiltScreen& built = window->getScreen();
        for (const auto& node : built.screen->nodes) {
            if (node.model && node.model->text == word) found.push_back(built.widgets[std::size_t(node.index)]);
        }
        return found;
    }
    // The position of the deck's current card, -1 for none.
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
    COLORVAL pixel(int x, int y)
    {
        COLORVAL value = 0;
        ui.run([&] {
            presentation.Redraw(presentation.mReal);
            value = screen.GetDrawingRow(y)[x] & PegRGBMask;
        });
        return value;
    }
    // The values of the change requests of a parameter so far.
    std::vector<double> requested(std::int32_t id)
    {
        std::vector<double> values;
        for (const auto& request : changes->requests()) {
            if (request->getId() == id) values.push_back(request->getValue(CParameter::Temp, true)->getDouble());
        }
        return values;
    }

    UICZorva::CUISubAppKMT* app = nullptr;
    UICZorva::CUIWinKMT* window = nullptr;
    Requests* requests = nullptr;
    uici_testing::ChangeProbe* changes = nullptr;
    std::unique_ptr<USSI::CMsgUSSSet::CMsgUSSSetSender> security;
};

}  // namespace kmt_testing
