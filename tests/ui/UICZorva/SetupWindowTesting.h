// The fixture of the setup window's tests: the stitch-regulator window's fixture (display, fonts,
// fixture pictures, stepped clocks, recorders of mode requests and virtual functions) with the
// setup sub-application made on the UI worker beside the sewing one, the parameters of the
// setup pages announced as the machine would, and a recorder of save requests.
#pragma once

#include "ui/UICZorva/KmtWindowTesting.h"

#include "ui/UICZorva/CUISubAppSetup.h"
#include "ui/UICZorva/screens/CUIWinSetup.h"

namespace setup_testing {

using kmt_testing::CParameter;
using kmt_testing::CVariant;

class Saves : public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver {
public:
    void receive(const PARI::CMsgPARSaveParameterSettings&) override
    {
        ++count;
        if (changes) changesBefore.push_back(changes->requests().size());
    }
    std::atomic<int> count{0};
    // The change requests received before each save (test thread).
    uici_testing::ChangeProbe* changes = nullptr;
    std::vector<std::size_t> changesBefore;
};

class SetupWindowTest : public kmt_testing::KmtWindowTest {
protected:
    void SetUp() override
    {
        kmt_testing::KmtWindowTest::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::copy(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / "testscripts.zip", root / "testscripts.zip",
                              std::filesystem::copy_options::recursive);
        saves = &makeOn<Saves>(tst);
        tst.run([&] {
            saves->subscribe();
            setupChanges = new uici_testing::ChangeProbe({579, 84, 86, 101, 89, 90, 259, 335});
            saves->changes = setupChanges;
        });
        announceSetup();
        ui.run([&] {
            setup = new UICZorva::CUISubAppSetup(nullptr);
            ASSERT_TRUE(setup->create());
            ASSERT_TRUE(setup->startOnThread(ui.thread));
            setupWindow = setup->getWindow();
        });
        taken();
    }
    void TearDown() override
    {
        ui.run([&] {
            if (setupWindow) setupWindow->release();
            settleHere();
        });
        if (setup != nullptr) {
            EXPECT_TRUE(window_kit_testing::endSubApp(ui, setup, [&] { settleHere(); }));
        }
        setup = nullptr;
        setupWindow = nullptr;
        ui.run([&] { settleHere(); });
        ui.flush();
        tst.run([&] {
            saves->changes = nullptr;
            delete setupChanges;
        });
        kmt_testing::KmtWindowTest::TearDown();
    }

    void announceSetup()
    {
        announce(long_(579, 3, 1, 8));
        announce(new CParameter(84, new CVariant(true), new CVariant(false), new CVariant(true)));
        announce(long_(86, 1, 0, 4));
        announce(long_(101, 0, 0, 2));
        announce(new CParameter(89, new CVariant(true), new CVariant(false), new CVariant(true)));
        announce(new CParameter(90, new CVariant(true), new CVariant(false), new CVariant(true)));
    }
    // A new value over the limits announced at the start.
    void setSetting(std::int32_t id, std::int32_t value)
    {
        CParameter* parameter = nullptr;
        switch (id) {
        case 579: parameter = long_(579, 3, 1, 8); break;
        case 86: parameter = long_(86, 1, 0, 4); break;
        case 101: parameter = long_(101, 0, 0, 2); break;
        default: parameter = new CParameter(id, new CVariant(true), new CVariant(false), new CVariant(true));
        }
        if (parameter->getValue(CParameter::Default, false)->isBool()) {
            parameter->setTemp(new CVariant(value != 0));
        } else {
            parameter->setTemp(new CVariant(value));
        }
        announce(parameter);
    }
    // The setup window built in run mode 3 with the sub mode.
    void enter(std::int32_t subMode)
    {
        ui.run([&] {
            setup->onSystemModeChanged(3, subMode);
            settleHere();
        });
        settle();
    }
    // Shows the card of the deck through its page model.
    void showCard(const char* deck, int card)
    {
        ui.run([&] {
            auto* model = dynamic_cast<UIF::CUIFValueModel*>(swidget(deck).getPresentationModel());
            ASSERT_NE(model, nullptr);
            model->setValue(float(card));
            settleHere();
        });
        settle();
    }
    UIF::CUIFWidget* sfind(const char* id) const { return setupWindow->getScreen().find(id); }
    UIF::CUIFWidget& swidget(const char* id) const { return present(sfind(id), id); }
    int scard(const char* id) const { return cardOf(sfind(id)); }
    // The card of the selection deck among the widget's children, -1 for none.
    static int markOf(UIF::CUIFWidget* entry)
    {
        for (PegThing* t = entry->First(); t; t = t->Next()) {
            if (auto* deck = dynamic_cast<UIF::CUIFCardDeck*>(t)) return cardOf(deck);
        }
        return -1;
    }
    // The values of the change requests of a text parameter so far.
    std::vector<std::string> setupRequestedTexts(std::int32_t id)
    {
        settle();
        std::vector<std::string> values;
        for (const auto& request : setupChanges->requests()) {
            if (request->getId() == id) values.push_back(request->getValue(CParameter::Temp, true)->getString());
        }
        return values;
    }
    std::vector<double> setupRequested(std::int32_t id)
    {
        settle();
        std::vector<double> values;
        for (const auto& request : setupChanges->requests()) {
            if (request->getId() == id) values.push_back(request->getValue(CParameter::Temp, true)->getDouble());
        }
        return values;
    }
    ::testing::AssertionResult setupMatchesGolden(const std::string& name)
    {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        ui.run([&] {
            settleHere();
            presentation.Redraw(presentation.mReal);
            result = testing_support::matchesGolden(screen.GetDrawingRow(0), kmt_testing::kWidth, kmt_testing::kHeight,
                                                    kmt_testing::kWidth, testing_support::goldenFile("ui/UICZorva", name));
        });
        return result;
    }

    UICZorva::CUISubAppSetup* setup = nullptr;
    UICZorva::CUIWinSetup* setupWindow = nullptr;
    Saves* saves = nullptr;
    uici_testing::ChangeProbe* setupChanges = nullptr;
};

}  // namespace setup_testing
