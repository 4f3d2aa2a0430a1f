// The fabric and technique advisor: its file, its pages and parameter models, the apply
// sequence in single and combination mode, and the files it refuses.
#include "ui/UICSew/SewControlTesting.h"

#include "support/BuildPaths.h"
#include "support/FileAccessTesting.h"
#include "support/TraceLineCollector.h"
#include "ui/UICSew/CUIActionSewShowOrvissa.h"
#include "ui/UICSew/CUICSewOrvissa.h"
#include "ui/UICSew/SewAdvisorTesting.h"
#include "ui/UICUtil/ParameterUITesting.h"
#include "ui/UIF/UIFTesting.h"

namespace {

using namespace sew_control_testing;
using UICSew::CUICSewOrvissa;

// Drives the advisor from its XML file to the messages it causes. writeAdvisor puts the file in a
// temporary folder, startAdvisor builds the control and then the advisor on the UI worker, and the
// first getMax loads the file. Choosing a fabric and then a technique moves the page from 0 over 1
// to 2; applySelected then has the control load the stitch and sends the remaining settings after
// a wait counted in ticks. The tests read the results from the bus spy, a log of parameter
// requests and the collected trace lines, so those are cleared or taken between steps.
class SewAdvisorTest : public SewControlTest {
protected:
    void SetUp() override
    {
        SewControlTest::SetUp();
        // The present file access instance is deleted before the new one is set. From here on
        // SewOrvissa1.xml is looked up in this test's own folder.
        FSAI::IAbstractFactory::deleteInstance();
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder.path()));
        TCSI::setTraceController(&lines);
    }
    void TearDown() override
    {
        // The advisor was built over the control, so it goes before the base fixture is torn down,
        // and on the UI worker where it was made. It is null when a test stopped before
        // startAdvisor reached it.
        if (advisor != nullptr) ui.run([&] { advisor->terminate(); });
        SewControlTest::TearDown();
        // Unhooked only after the base fixture is down, so trace lines of the shutdown still find
        // the collector alive.
        TCSI::setTraceController(nullptr);
        FSAI::IAbstractFactory::deleteInstance();
    }
    void writeAdvisor(const std::string& text) { testing_support::writeFile(folder.path() / "SewOrvissa1.xml", text); }
    // The control over stitches 1, 2 and 3 in Practical, and the advisor made on the UI worker.
    void startAdvisor()
    {
        // Property 43 carries the number by which a technique names its stitch: a technique with
        // 43 = 1 loads "straight", one with 43 = 3 loads "stretch".
        addEntry(device("Practical").tree(), "straight", {property(43, 1)});
        addEntry(device("Practical").tree(), "blind hem", {property(43, 2)});
        addEntry(device("Practical").tree(), "stretch", {property(43, 3)});
        addEntry(device("Practical").tree(), "zigzag", {property(43, 4)});
        // A fatal failure inside a helper only returns from that helper; the wrapper makes this
        // function stop as well, so no advisor is built over a control that did not start.
        ASSERT_NO_FATAL_FAILURE(startControl());
        ui.run([&] {
            advisor = new CUICSewOrvissa(control);
            ASSERT_TRUE(advisor->create());
        });
    }
    // The first query of the fabric list, as a screen makes it.
    void startLoadedAdvisor()
    {
        ASSERT_NO_FATAL_FAILURE(startAdvisor());
        // This call is what loads the file. The maximum is the last index, so two fabrics give 1,
        // one gives 0, and an empty list gives -1.
        ASSERT_EQ(value([&] { return advisor->getMax(); }), 1.0f);
    }
    float page() { return value([&] { return advisor->getModelPage()->getValue(); }); }
    std::vector<std::string> errors()
    {
        std::vector<std::string> found;
        for (const auto& line : lines.lines()) {
            // Only error lines count; the tests that expect an empty list still allow traces of
            // other levels.
            if (line.level == static_cast<std::int32_t>(TCSI::Level::Error)) found.push_back(line.text);
        }
        return found;
    }
    // The 10 ms ticks, the UI worker served after each.
    void ticks(int count)
    {
        // The worker is served after every tick, so what one tick posts is done before the next is
        // counted. Without that the waits measured in ticks would not be exact.
        for (int i = 0; i < count; ++i) {
            step();
            ui.flush();
        }
    }
    // The technique applied until its settings are sent: its stitch loads, and the settings
    // follow 650 ms later.
    void applyUntilSent(int fabric, int technique, const std::string& stitch)
    {
        // busSaw is compared with the messages since this point, so those of an earlier apply must
        // go first.
        spy->clear();
        ui.run([&] {
            advisor->selectFabric(fabric);
            advisor->selectTechnique(technique);
            advisor->applySelected();
        });
        ASSERT_TRUE(busSaw({"24 stitches of " + stitch}));
        // 70 ticks are 700 ms, 50 ms more than the wait before the settings are sent.
        ticks(70);
        ASSERT_TRUE(busSaw({"24 stitches of " + stitch, "32 1 1"}));
        // The caller reads the parameter requests right after this, so the worker is drained once
        // more.
        ui.flush();
    }

    testing_support::TemporaryFolder folder{"sewadvisor"};
    testing_support::TraceLineCollector lines;
    CUICSewOrvissa* advisor = nullptr;
};

TEST_F(SewAdvisorTest, ThePagesGoFromFabricsToTechniquesToValuesWithTheRecommendedValues)
{
    writeAdvisor(sew_advisor_testing::twoFabricsThreeTechniques());
    ASSERT_NO_FATAL_FAILURE(startAdvisor());
    // The model is fetched before the file is loaded, and the same pointer is read again after
    // each choice below. It has to stay valid and follow the selection.
    UIF::CUIFValueModel* width = value([&] { return advisor->getParameterModel(215); });
    EXPECT_EQ(value([&] { return width->getValue(); }), 0.0f) << "before a fabric is chosen";
    EXPECT_EQ(value([&] { return advisor->getMax(); }), 1.0f);
    EXPECT_EQ(page(), 0.0f);
    EXPECT_EQ(value([&] { return advisor->getModelTechniques()->getMin(); }), -1.0f) << "no source";
    // Setting the advisor's value selects the fabric with that index, as selectFabric does; the
    // technique model further down works the same way.
    ui.run([&] { advisor->setValue(0.0f); });
    EXPECT_EQ(page(), 1.0f);
    EXPECT_EQ(value([&] { return advisor->getModelTechniques()->getMax(); }), 1.0f);
    EXPECT_EQ(value([&] { return std::string(advisor->getModelTechniques()->getItemModel(1.0f)->getValueTextProvider()->getText()); }),
              "Hem");
    EXPECT_TRUE(value([&] { return advisor->getItemModel(0.0f)->isSelected(); }));
    ui.run([&] { advisor->getModelTechniques()->setValue(0.0f); });
    EXPECT_EQ(page(), 2.0f);
    EXPECT_FLOAT_EQ(value([&] { return width->getValue(); }), 0.5f);
    EXPECT_FLOAT_EQ(value([&] { return advisor->getParameterModel(216)->getValue(); }), 1.2f);
    EXPECT_FLOAT_EQ(value([&] { return advisor->getParameterModel(43)->getValue(); }), 1.0f);
    EXPECT_STREQ(value([&] { return advisor->getModelTechniques()->getItemModel(0.0f)->getHelpTopic(); }), "w0219");

    // Back to the techniques: the values stay; another fabric clears them.
    ui.run([&] { advisor->selectTechnique(-1); });
    EXPECT_EQ(page(), 1.0f);
    EXPECT_FLOAT_EQ(value([&] { return width->getValue(); }), 0.5f);
    ui.run([&] { advisor->selectFabric(1); });
    EXPECT_EQ(value([&] { return width->getValue(); }), 0.0f);
    // The file has fabrics 0 and 1. An index beyond them is kept as the selection, but it opens no
    // technique page.
    ui.run([&] { advisor->selectFabric(5); });
    EXPECT_EQ(page(), 0.0f);
    EXPECT_EQ(value([&] { return advisor->getSelectedFabric(); }), 5);
    EXPECT_EQ(value([&] { return advisor->getModelTechniques()->getMax(); }), 0.0f);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// Follows one apply through its steps: the stitch message goes out at once, step 2 lasts while the
// settings wait, and step 0 means that nothing is pending any more.
TEST_F(SewAdvisorTest, ApplyInSingleModeSelectsTheStitchAtOnceAndSendsTheSettings650msAfterItLoaded)
{
    writeAdvisor(sew_advisor_testing::twoFabricsThreeTechniques());
    ASSERT_NO_FATAL_FAILURE(startLoadedAdvisor());
    // The log also listens for 43, 81 and 646, so a request for one of them would show up. 43 is
    // used up by choosing the stitch, and 81 needs no change in single mode.
    auto& requests = makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{14, 43, 81, 215, 216, 646});
    spy->clear();
    ui.run([&] {
        advisor->applySelected();  // nothing chosen: nothing
        advisor->selectFabric(0);
        advisor->selectTechnique(0);
        // The action is released at the end of this lambda, while the apply runs on in later
        // ticks. The pending state is therefore kept by the advisor and its technique, not by the
        // action.
        MMU::CRcPtr<UICI::IUIAction> apply(advisor->createApplySettingsAction());
        apply->execute(0.0f);
    });
    ASSERT_TRUE(busSaw({"24 stitches of straight"}));
    EXPECT_EQ(value([&] { return advisor->getSelectedTechniqueObject()->getApplyStep(); }), 2);
    // 550 ms are still inside the 650 ms wait, so no request may have come; the ten ticks after
    // that complete it.
    ticks(55);
    EXPECT_EQ(requests.take(), std::vector<std::string>{});
    ticks(10);
    ASSERT_TRUE(busSaw({"24 stitches of straight", "32 1 1"}));
    ui.flush();
    // The values are floats printed with nine significant digits: the 0.45 of the file becomes
    // 4.49999988e-01. The requests come in the order of their ids, although the file lists 14
    // last.
    EXPECT_EQ(requests.take(), (std::vector<std::string>{"change 14=4.49999988e-01 ", "change 215=5.00000000e-01 ",
                                                         "change 216=1.20000005e+00 "}));
    EXPECT_EQ(value([&] { return advisor->getSelectedTechniqueObject()->getApplyStep(); }), 0);
}

TEST_F(SewAdvisorTest, ApplySendsOnlySewingSettingsClampedToTheMachinesRange)
{
    writeAdvisor(sew_advisor_testing::twoFabricsThreeTechniques());
    ASSERT_NO_FATAL_FAILURE(startLoadedAdvisor());
    // Announces the range 0.1 to 3.0 for parameter 216. The jersey technique recommends 9.0, so
    // 3.0 is what must be sent.
    MMU::CRcPtr<PARI::CParameter> length(new PARI::CParameter(216, new PARI::CVariant(1.0f), new PARI::CVariant(0.1f),
                                                             new PARI::CVariant(3.0f)));
    ui.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(length); });
    auto& requests = makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{43, 216, 646});
    // Hem holds only 43 and 646. The first chooses the stitch and the second is skipped, which
    // leaves no request at all, yet the reset message still goes out.
    for (const auto& [fabric, technique, stitch, sent] :
         {std::tuple{0, 1, "blind hem", std::vector<std::string>{}},
          std::tuple{1, 0, "stretch", std::vector<std::string>{"change 216=3.00000000e+00 "}}}) {
        ASSERT_NO_FATAL_FAILURE(applyUntilSent(fabric, technique, stitch));
        EXPECT_EQ(requests.take(), sent) << stitch;
    }
    EXPECT_TRUE(lines.waitFor("UICSew", "CUICSewOrvissa: Hem recommends 646, which is not a sewing setting; skipped"));
}

TEST_F(SewAdvisorTest, ApplyInCombinationModeEndsItFirstAndSelectsTheStitch600msLater)
{
    writeAdvisor(sew_advisor_testing::twoFabricsThreeTechniques());
    ASSERT_NO_FATAL_FAILURE(startLoadedAdvisor());
    // Turns combination mode on, so the apply must first ask for 81 to become 0 before it may
    // choose a stitch.
    announce(81, new PARI::CVariant(true));
    auto& requests = makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{81});
    ui.run([&] {
        advisor->selectFabric(0);
        advisor->selectTechnique(0);
        advisor->applySelected();
    });
    ui.flush();
    EXPECT_EQ(requests.take(), std::vector<std::string>{"change 81=0 "});
    const auto step = [&] { return value([&] { return advisor->getSelectedTechniqueObject()->getApplyStep(); }); };
    EXPECT_EQ(step(), 1);
    ticks(30);
    // Repeating the apply in step 1 sends the mode request again and restarts the 600 ms. After
    // 300 ms and a further 550 ms the step is still 1, although 850 ms have passed since the first
    // apply; ten more ticks make 650 ms since the second.
    ui.run([&] { advisor->applySelected(); });  // again while waiting: the wait starts anew
    ui.flush();
    EXPECT_EQ(requests.take(), std::vector<std::string>{"change 81=0 "});
    ticks(55);
    EXPECT_EQ(step(), 1);
    ticks(10);
    EXPECT_NE(step(), 1) << "the stitch is asked for";
}

TEST_F(SewAdvisorTest, AStitchTheControlDoesNotFindEndsTheApplyAndALaterLoadChangesNothing)
{
    writeAdvisor(sew_advisor_testing::advisor({sew_advisor_testing::fabric(
        "Leather", "", "", {sew_advisor_testing::technique("Topstitch", "", "", {{43, "99 "}, {14, "6.0"}})})}));
    ASSERT_NO_FATAL_FAILURE(startAdvisor());
    ASSERT_EQ(value([&] { return advisor->getMax(); }), 0.0f);
    auto& requests = makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{14});
    // No entry has the number 99, so the apply has to end here and not wait for a load.
    ui.run([&] {
        advisor->selectFabric(0);
        advisor->selectTechnique(0);
        advisor->applySelected();
    });
    EXPECT_TRUE(lines.waitFor("UICSew", "CUICSewOrvissa: stitch 99 of Topstitch not found"));
    spy->clear();
    // Opening the category loads its first entry by itself, which is why "straight" appears on the
    // bus before the touched "zigzag".
    ui.run([&] { control->activateStitchCategory(1, false); });
    touch(control->getCatalog(), "zigzag");
    ASSERT_TRUE(busSaw({"24 stitches of straight", "24 stitches of zigzag"}));
    // 800 ms is longer than the 650 ms wait. Had the failed apply stayed pending, one of these
    // loads would have set it off and "32 1 1" would be on the bus.
    ticks(80);
    EXPECT_EQ(spy->seen(), (std::vector<std::string>{"24 stitches of straight", "24 stitches of zigzag"})) << "no reset of the settings";
    EXPECT_EQ(requests.take(), std::vector<std::string>{});
}

TEST_F(SewAdvisorTest, AMissingFileIsTracedOnceAndTriedAgainOnlyWhenTheAdvisorOpensAgain)
{
    ASSERT_NO_FATAL_FAILURE(startAdvisor());
    // Three queries in a row, but only the first tries the file; the error list below therefore
    // holds one line and not three.
    ui.run([&] {
        EXPECT_EQ(advisor->getMax(), -1.0f);
        EXPECT_EQ(advisor->getValue(), -1.0f);
        EXPECT_EQ(advisor->getItemModel(0.0f), nullptr);
    });
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed to load: SewOrvissa1.xml"});
    EXPECT_EQ(page(), 0.0f);
    writeAdvisor(sew_advisor_testing::twoFabricsThreeTechniques());
    EXPECT_EQ(value([&] { return advisor->getMax(); }), -1.0f) << "the failure is kept";
    // Clearing this flag is what lets the next query read the file again. The file alone, though
    // now present, changes nothing.
    ui.run([&] { advisor->clearTimersBound(); });
    EXPECT_EQ(value([&] { return advisor->getMax(); }), 1.0f);
    // Still the one line from the first attempt, since the second load succeeded.
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed to load: SewOrvissa1.xml"});
}

TEST_F(SewAdvisorTest, ABrokenFileFailsItsLoadWithAnErrorAndLeavesNoFabrics)
{
    using namespace sew_advisor_testing;
    // Put in front of the bad fabric in two of the cases. A fabric that was read in full must also
    // be dropped when a later one fails.
    const std::string good = fabric("Cotton", "", "", {technique("Seam", "", "", {{43, "1 "}})});
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a malformed number", sew_advisor_testing::advisor({good, fabric("Silk", "", "", {technique("Fine", "", "", {{43, "x15 "}})})})},
        {"no Help", sew_advisor_testing::advisor({good, "<Element v=\"Fabric\"><Fabric ID=\"0\" VERSION=\"0\"><Label>x</Label><Image></Image>"
                                   "<Technics></Technics></Fabric></Element>"})},
        {"no Parameters",
         sew_advisor_testing::advisor({fabric("Silk", "", "", {"<Element v=\"CTechnic\"><CTechnic ID=\"0\" VERSION=\"0\"><Label>a</Label>"
                                          "<Image></Image><Help></Help></CTechnic></Element>"})})},
        {"null Parameters",
         sew_advisor_testing::advisor({fabric("Silk", "", "", {"<Element v=\"CTechnic\"><CTechnic ID=\"0\" VERSION=\"0\"><Label>a</Label>"
                                          "<Image></Image><Help></Help><Parameters v=\"null\"></Parameters></CTechnic></Element>"})})},
        {"broken XML", "<root><SewOrvissa ID=\"1\" VERSION=\"0\"><Fabrics>"},
    };
    ASSERT_NO_FATAL_FAILURE(startAdvisor());
    for (const auto& c : cases) {
        writeAdvisor(c.text);
        // All cases expect the same text, so the line of the case before must not be left to
        // satisfy the wait.
        lines.clear();
        ui.run([&] {
            // A failed load is kept by its advisor, so each case gets a new one. The file is
            // written before that, because the first getMax reads it.
            advisor->terminate();
            advisor = new CUICSewOrvissa(control);
            advisor->create();
            EXPECT_EQ(advisor->getMax(), -1.0f) << c.what;
            EXPECT_TRUE(advisor->getFabrics().empty()) << c.what;
        });
        EXPECT_TRUE(lines.waitFor("UICSew", "Failed to load: SewOrvissa1.xml")) << c.what;
    }
    // The process goes on; a sound file loads at the next opening.
    writeAdvisor(sew_advisor_testing::twoFabricsThreeTechniques());
    ui.run([&] {
        advisor->clearTimersBound();
        EXPECT_EQ(advisor->getMax(), 1.0f);
    });
}

TEST_F(SewAdvisorTest, TheShowActionDoesNothingWhileSewingOrWithoutAWindowFactory)
{
    ASSERT_NO_FATAL_FAILURE(startAdvisor());
    // The action is made on the UI worker, where it is also executed and terminated; only the
    // pointer is handed back to the test thread.
    auto* show = value([&] {
        auto* action = new UICSew::CUIActionSewShowOrvissa(advisor);
        action->create();
        return action;
    });
    sendUSSSet(true);
    ui.run([&] { show->execute(0.0f); });
    // No factory is registered, so reaching createWindow would have left its error line. An empty
    // list shows that execute stopped earlier.
    EXPECT_EQ(lines.texts("UICSew"), std::vector<std::string>{});
    sendUSSSet(false);
    ui.run([&] { show->execute(0.0f); });
    EXPECT_TRUE(lines.waitFor("UICSew", "IUICSewWinOrvissa: no advisor window factory registered"));
    ui.run([&] { show->terminate(); });
    EXPECT_DEATH(UICSew::CUIActionSewShowOrvissa(nullptr), "");
}

TEST_F(SewAdvisorTest, TheShippedAdvisorHoldsTwoFabricsOfThreeTechniquesOverShippedStitches)
{
    writeAdvisor(testing_support::readFile(std::filesystem::path(QEL_SOURCE_DIR) / "data" / "SEW" / "SewOrvissa1.xml"));
    ASSERT_NO_FATAL_FAILURE(startAdvisor());
    ui.run([&] {
        ASSERT_EQ(advisor->getMax(), 1.0f);
        std::vector<std::string> techniques;
        for (auto* fabric : advisor->getFabrics()) {
            for (auto* technique : fabric->getTechniques()) {
                techniques.push_back(technique->getLabel());
                // Apply finds the stitch through parameter 43, so a shipped technique without it
                // could not be applied.
                EXPECT_TRUE(technique->getParameters().getById(43).get() != nullptr) << technique->getLabel();
            }
        }
        // The labels run through both fabrics in file order, so this also fixes which technique
        // comes first.
        EXPECT_EQ(techniques, (std::vector<std::string>{"Seam", "Blind hem", "Stretch seam"}));
    });
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// With the tension's shipped range (0 to 1, shown ten times) every shipped technique sends the
// tension it recommends, none clamped to the range's end.
TEST_F(SewAdvisorTest, TheShippedTechniquesSendTheirTensionsInsideTheRange)
{
    writeAdvisor(testing_support::readFile(std::filesystem::path(QEL_SOURCE_DIR) / "data" / "SEW" / "SewOrvissa1.xml"));
    ASSERT_NO_FATAL_FAILURE(startLoadedAdvisor());
    // A tension clamped to this range would be requested as 0 or 1, which none of the expected
    // values is.
    MMU::CRcPtr<PARI::CParameter> tension(new PARI::CParameter(14, new PARI::CVariant(0.5f), new PARI::CVariant(0.0f),
                                                              new PARI::CVariant(1.0f)));
    ui.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(tension); });
    auto& requests = makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{14});
    // The stitch names are those of the fixture's own entries: "zigzag" is number 4 there, so
    // fabric 0's second technique has to hold 43 = 4.
    for (const auto& [fabric, technique, stitch, sent] :
         {std::tuple{0, 0, "straight", "change 14=4.49999988e-01 "}, std::tuple{0, 1, "zigzag", "change 14=4.00000006e-01 "},
          std::tuple{1, 0, "blind hem", "change 14=3.49999994e-01 "}}) {
        ASSERT_NO_FATAL_FAILURE(applyUntilSent(fabric, technique, stitch));
        EXPECT_EQ(requests.take(), std::vector<std::string>{sent}) << stitch;
    }
}

}  // namespace
