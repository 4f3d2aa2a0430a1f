// The embroidery control's designs and stitches: a design handed over on the bus or by the
// catalogue is loaded (or its failure leads back to the selection), the monochrome request of
// a stitch-out, basting stitches and resequencing while stopped, the drawer modes, and the
// thread the design engine calls back on.
#include "ControlTesting.h"

#include <algorithm>

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "messaging/MSBI/CMsgEbyLoadStitchData.h"
#include "persistence/PCC/CCatalogNode.h"
#include "ui/UICEby/CUICEbyControlModels.h"
#include "ui/UICEby/CUICEbyDrawer.h"
#include "ui/UICEby/UICEbyEvents.h"
#include "ui/UIF/CUIFModel.h"

using namespace control_testing;
using combined_testing::ScriptedBoxes;

namespace {

// Every value the control's mode takes, in order.
struct ModeTrail : UIF::CUIFModelCB {
    // The observer keeps only a reference, so the control must outlive it. A test detaches the
    // trail before the local goes out of scope.
    explicit ModeTrail(UICEby::CUICEbyControl& control) : control(control) {}
    // The notification carries no value, so the mode is read back at that moment. Two
    // notifications under the same mode would leave two entries.
    void onModelChanged() override { modes.push_back(control.getMode()); }
    UICEby::CUICEbyControl& control;
    std::vector<std::int32_t> modes;
};

// Adds a log of setting requests and a way to hand over designs to the common control fixture.
class CUICEbyControlLoadingTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The log is given 135 and 498. A change of the basting parameter, 366, is therefore not
        // listed here and shows only through its "save".
        settings = &makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{135, 498});
    }
    // The bus message as the bus thread hands it to the control.
    void handOver(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry = {})
    {
        // Without an entry the message carries a null one, which is the case of a plain design.
        MMU::CRcPtrConst<MSBI::IMsg> message(new MSBI::CMsgEbyLoadStitchData(reader, entry));
        // The dispatch runs on the module's thread, not on the control's. The lambda borrows the
        // message by reference, so it has to finish before this helper returns.
        moduleThread.run([&] { control->dispatchMsg(*message.get()); });
        settle();
    }
    std::vector<std::string> settingRequests()
    {
        // Requests still queued on the UI thread are let through first. Taking them empties the
        // log, so each call reports only what came since the last one.
        ui.flush();
        return settings->take();
    }
    std::int32_t designCount()
    {
        std::int32_t n = 0;
        on([&] { n = combined->getDesignCount(); });
        return n;
    }
    std::int32_t stitchCount()
    {
        std::int32_t n = 0;
        on([&] { n = combined->getStitchCount(nullptr); });
        return n;
    }

    param_ui_testing::RequestLog* settings = nullptr;
};

TEST_F(CUICEbyControlLoadingTest, ADesignHandedOverOnTheBusIsLoadedAndEdited)
{
    // With no design in the engine the control starts in the selection; the tests that add one
    // beforehand start in editing.
    startControl();
    ASSERT_EQ(leaf(), "newDesign_select");
    ModeTrail trail(*control);
    // Attached after the start, so the modes passed through while starting are not in the trail.
    on([&] { control->attach(&trail); });
    // The engine is told beforehand what the next load yields. Without this the load fails, as the
    // next test shows.
    engine->designs.prepareLoad(0, 0, 100, 100);
    handOver();
    EXPECT_EQ(leaf(), "editDesign");
    EXPECT_EQ(designCount(), 1);
    // The control outlives the local trail and would otherwise keep a dangling observer.
    on([&] { control->detach(&trail); });
    // Loading is shown before editing.
    EXPECT_EQ(trail.modes, (std::vector<std::int32_t>{28, 6}));
    // Monochrome stitching off; the basting setting back to none asks to be saved.
    EXPECT_EQ(settingRequests(), (std::vector<std::string>{"change 135=0 ", "save"}));
}

TEST_F(CUICEbyControlLoadingTest, ADesignThatDoesNotLoadLeadsBackToTheSelection)
{
    startControl();
    ASSERT_EQ(leaf(), "newDesign_select");
    // Nothing prepared: the engine loads nothing.
    handOver();
    EXPECT_EQ(leaf(), "newDesign_select");
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(designCount(), 0);
    // The monochrome and basting resets belong to a successful load; a failed one leaves the
    // settings alone.
    EXPECT_TRUE(settingRequests().empty());
}

TEST_F(CUICEbyControlLoadingTest, ALetteringFileIsLoadedOnlyWithTheTextTheUserTyped)
{
    startControl();
    MMU::CRcPtr<PCC::CCatalogEntry> font(new PCC::CCatalogEntry("Font"));
    // This property on the entry is what makes the control ask for a text before loading.
    font->setProperty(MMU::CRcPtr<PARI::CParameter>(
        new PARI::CParameter(UICEby::CUICEbyCombinedDesign::kFontFileProperty, new PARI::CVariant(std::int32_t{1}))));
    ScriptedBoxes& asked = boxes();
    // Answer 1 declines the text box and answer 0 further down accepts it.
    asked.answer = 1;
    // Prepared before the declined attempt: a loadable design is there both times, so it is the
    // answer alone that keeps the first one out.
    engine->designs.prepareLoad(0, 0, 100, 100);
    handOver(MMU::CRcPtrConst<PCC::CCatalogEntry>(font.get()));
    EXPECT_EQ(leaf(), "newDesign_select");
    EXPECT_EQ(designCount(), 0);
    asked.answer = 0;
    asked.text = "Qel";
    handOver(MMU::CRcPtrConst<PCC::CCatalogEntry>(font.get()));
    EXPECT_EQ(leaf(), "editDesign");
    EXPECT_EQ(designCount(), 1);
    // The log covers both attempts. One pair of requests means that the declined one asked for
    // nothing.
    EXPECT_EQ(settingRequests(), (std::vector<std::string>{"change 135=0 ", "save"}));
}

TEST_F(CUICEbyControlLoadingTest, WhileEditingALoadReplacesTheDesignsAndForgetsTheResumePoint)
{
    designOfStitches(10);
    startControl();
    ASSERT_EQ(leaf(), "editDesign");
    // A resume point at stitch 40 is put in place before stitching is prepared, so that there is
    // something to forget.
    eeprom->preset(Control::kResumeSlot, 40);
    walkToStitchStopped();
    call([](Control& c) { c.editDesign(); });
    ASSERT_EQ(leaf(), "editDesign");
    // Drops what the walk to the stopped state wrote; only the writes of the load are compared
    // below.
    eeprom->writes.clear();
    engine->designs.prepareLoad(0, 0, 50, 50);
    handOver();
    EXPECT_EQ(leaf(), "editDesign");
    // A load that added to the designs instead of replacing them would give 2.
    EXPECT_EQ(designCount(), 1);
    // Slot 14 gets -1, the value for no resume point.
    EXPECT_EQ(eeprom->writes, (std::vector<std::string>{"14=-1"}));
}

TEST_F(CUICEbyControlLoadingTest, AMessageAfterDeinitialisingIsNotTaken)
{
    startControl();
    call([](Control& c) { c.deinitialize(UICI::CUIConfirmationTokenPtr()); });
    ASSERT_EQ(leaf(), "uninitialized");
    // A design is ready to load, so the count of 0 below comes from the ignored message and not
    // from an engine with nothing to give.
    engine->designs.prepareLoad(0, 0, 100, 100);
    handOver();
    EXPECT_EQ(designCount(), 0);
}

TEST_F(CUICEbyControlLoadingTest, TheEngineCallsBackOnTheControlsThreadWhileItIsInitialised)
{
    startControl();
    EXPECT_EQ(engine->callbackThread, ui.thread);
    call([](Control& c) { c.deinitialize(UICI::CUIConfirmationTokenPtr()); });
    // The thread is withdrawn again, so the engine keeps no pointer to it after the control is
    // deinitialised.
    EXPECT_EQ(engine->callbackThread, nullptr);
}

TEST_F(CUICEbyControlLoadingTest, PreparingAStitchOutAsksForMonochromeStitchingOnlyWhenItIsUnset)
{
    // Two stop layers can be resequenced.
    designOfStitches(100);
    designOfStitches(50);
    startControl();
    walkToStitchStopped();
    ASSERT_EQ(leaf(), "stitchStopped");
    // Nothing has announced 135 yet, so it counts as unset and is asked to become 0.
    EXPECT_EQ(settingRequests(), (std::vector<std::string>{"change 135=0 "}));
    call([](Control& c) { c.editDesign(); });
    // Once the value is announced, even 0 counts as set and the second stitch-out asks for
    // nothing.
    announce(Control::kMonochromeStitchingParameter, 0);
    walkToStitchStopped();
    EXPECT_TRUE(settingRequests().empty());
}

TEST_F(CUICEbyControlLoadingTest, WithoutResequencingMonochromeStitchingIsClearedOnEveryStitchOut)
{
    designOfStitches(100);
    startControl();
    announce(Control::kMonochromeStitchingParameter, 1);
    // The request is not answered by an announcement, so the second round starts from the same
    // value and has to clear it again.
    for (int round = 0; round < 2; ++round) {
        walkToStitchStopped();
        ASSERT_EQ(leaf(), "stitchStopped");
        // Nothing after the equals sign: the parameter is emptied, which differs from the "135=0"
        // of a design that can be resequenced.
        EXPECT_EQ(settingRequests(), (std::vector<std::string>{"change 135="})) << round;
        call([](Control& c) { c.editDesign(); });
    }
}

TEST_F(CUICEbyControlLoadingTest, BastingStitchesComeAndGoWhileStoppedButNotInSetup)
{
    designOfStitches(100);
    startControl();
    walkToStitchStopped();
    ASSERT_EQ(leaf(), "stitchStopped");
    const std::int32_t plain = stitchCount();
    // Empties the journal, so that the stitch data found below can only come from the basting.
    moduleJournal();
    call([](Control& c) { c.addBastingStitches(false); });
    const std::int32_t basted = stitchCount();
    EXPECT_GT(basted, plain);
    EXPECT_EQ(leaf(), "stitchStopped");
    // The module gets the new stitches.
    const std::vector<std::string> sent = moduleJournal();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "StitchData " + std::to_string(basted)), sent.end());
    call([](Control& c) { c.removeBastingStitches(); });
    EXPECT_EQ(stitchCount(), plain);

    // In setup the same request adds nothing and sends nothing; back in sewing it adds again.
    moduleJournal();
    // Mode 3 is setup and mode 1, sent further down, is sewing. The change is sent on the module's
    // thread, as a bus message would be.
    moduleThread.run([] { MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender().send(3, 0); });
    settle();
    call([](Control& c) { c.addBastingStitches(false); });
    EXPECT_EQ(stitchCount(), plain);
    EXPECT_TRUE(moduleJournal().empty());
    moduleThread.run([] { MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender().send(1, 0); });
    settle();
    call([](Control& c) { c.addBastingStitches(false); });
    EXPECT_EQ(stitchCount(), basted);
    // The system mode is static and would carry over into later tests.
    MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
}

TEST_F(CUICEbyControlLoadingTest, ResequencingCombinesTheDesignsAndOffRestoresThemAsPrepared)
{
    designOfStitches(100);
    designOfStitches(50);
    startControl();
    walkToStitchStopped();
    ASSERT_EQ(leaf(), "stitchStopped");
    ASSERT_EQ(designCount(), 2);
    moduleJournal();
    call([](Control& c) { c.resequenceColorLayers(true); });
    EXPECT_EQ(designCount(), 1);
    // The 100 and 50 stitches are now in one design; none is lost or added.
    EXPECT_EQ(stitchCount(), 150);
    const std::vector<std::string> sent = moduleJournal();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "StitchData 150"), sent.end());
    call([](Control& c) { c.resequenceColorLayers(false); });
    EXPECT_EQ(designCount(), 2);
    EXPECT_EQ(leaf(), "stitchStopped");
}

TEST_F(CUICEbyControlLoadingTest, TheDrawerFollowsTheStitchOut)
{
    designOfStitches(100);
    UICEby::CUICEbyDrawer* drawer = nullptr;
    on([&] {
        drawer = new UICEby::CUICEbyDrawer;
        drawer->create();
    });
    startControl();
    // The control only borrows the drawer. At the end it is given null before the drawer is
    // deleted, so it never holds a dead pointer.
    on([&] { control->setDrawer(drawer); });
    const auto drawerMode = [&] {
        // Starts at a value that none of the expected modes has, so a read that did not happen
        // cannot pass.
        std::int32_t m = -1;
        on([&] { m = drawer->getMode(); });
        return m;
    };
    // The drawer was set after the start, so editing is asked for again before its mode is read.
    call([](Control& c) { c.editDesign(); });
    EXPECT_EQ(drawerMode(), 0);
    walkToStitchStopped();
    // The drawer goes from 0 in editing to 5 while stopped and to 2 once the machine has started.
    EXPECT_EQ(drawerMode(), 5);
    started();
    EXPECT_EQ(drawerMode(), 2);
    call([](Control& c) { c.editDesign(); });
    EXPECT_EQ(leaf(), "editDesign");
    EXPECT_EQ(drawerMode(), 0);
    on([&] {
        control->setDrawer(nullptr);
        drawer->terminate();
        delete drawer;
    });
}

}  // namespace
