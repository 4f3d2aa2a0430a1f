// The sewing control in single-pattern mode over memory devices: the stitch-regulation stitch
// loaded at activation, selection by number, the sewing-run lock with its 600 ms delay, the
// category and selection-type rules, saving to Personal and the upper-feed filter.
#include "ui/UICSew/SewControlTesting.h"

#include "ui/UICI/UICITesting.h"

namespace {

using namespace sew_control_testing;
using Control = UICSew::CUICSewControl;

// Counts the notifications of a model.
class SelectionModelCounter : public UIF::CUIFModelCB {
public:
    // The counter is a plain int without a lock, so the tests attach it and read it on the UI
    // worker through value() instead of from the test thread.
    void onModelChanged() override { ++count; }
    int count = 0;
};

// "straight" must stay the first entry, because activating category 9 loads the first stitch.
// "second" is there so that loading the wrong entry would show. The 7 in property 43 is the number
// text checked after a load, and the thumbnail gives the selected stitch its bitmap.
void fillKmt(MemoryDevice& kmt)
{
    addEntry(kmt.tree(), "straight", {property(43, 7), property(195, 1), property(45, 501), catalog_testing::thumbnail(4, 3, 0, 0, 255)});
    addEntry(kmt.tree(), "second", {property(43, 8), property(195, 2)});
}

class SewControlSelectionTest : public SewControlTest {
protected:
    // Starts, activates the stitch-regulation category and waits for its load.
    void startWithKmt()
    {
        // The entries go in before startControl(), which registers the devices, so the control
        // finds them when it first reads the catalogues.
        fillKmt(device("KMT"));
        // A failed ASSERT inside a helper only leaves that helper. The macro passes the failure
        // on, so the steps below never run on a control that did not start.
        ASSERT_NO_FATAL_FAILURE(startControl());
        ui.run([&] { control->activateStitchCategory(9, false); });
        ASSERT_TRUE(busSaw({"24 stitches of straight"}));
        // Dropping the load that the activation posted lets a test compare the whole record with
        // what it causes itself, even with an empty list.
        spy->clear();
    }
    std::int32_t category() { return value([&] { return control->getStitchCategory(); }); }
    std::int32_t type() { return value([&] { return control->getPatternSelectionType(); }); }
};

// The load is checked on three ways out: the bus message, the message to the machine's side and
// the observer. After that the same category is activated again, and neither the bus record nor
// the observer's count may grow.
TEST_F(SewControlSelectionTest, TheStitchRegulationCategoryLoadsItsFirstStitchOnceWithNumberAndThumbnail)
{
    fillKmt(device("KMT"));
    LoadObserver observer;
    ASSERT_NO_FATAL_FAILURE(startControl());
    // The observer is registered twice on purpose, and the expected list still holds one
    // "straight", so a second registration must not double the notices. Registering and activating
    // in one run leaves no gap in which a load could be missed.
    ui.run([&] {
        control->registerSewControlCB(&observer, true);
        control->registerSewControlCB(&observer, true);
        control->activateStitchCategory(9, false);
    });
    ASSERT_TRUE(busSaw({"24 stitches of straight"}));
    EXPECT_TRUE(eventually([&] { return loads->loads() == std::vector<std::string>{"stitches of straight"}; }));
    EXPECT_EQ(value([&] { return observer.loaded; }), std::vector<std::string>{"straight"});
    EXPECT_EQ(value([&] { return std::string(control->getModelSelectedStitch()->getValueTextProvider()->getText()); }), "7");
    EXPECT_TRUE(value([&] { return control->getModelSelectedStitch()->getBitmapProvider() != nullptr; }));
    EXPECT_EQ(category(), 9);

    // Once activated, the same category does nothing; a deinitialisation forgets it.
    ui.run([&] { control->activateStitchCategory(9, false); });
    // That nothing happens cannot be waited for. The worker gets 20 rounds in which a wrong second
    // load would reach the spy.
    for (int i = 0; i < 20; ++i) ui.flush();
    EXPECT_EQ(spy->seen(), std::vector<std::string>{"24 stitches of straight"});
    EXPECT_EQ(value([&] { return observer.loaded.size(); }), 1u);
    // The observer lives on the test's stack while the control is ended later, in TearDown(), so
    // it has to be taken out before the test returns.
    ui.run([&] { control->registerSewControlCB(&observer, false); });
}

TEST_F(SewControlSelectionTest, ANumberIsLookedForInPracticalButtonholeQuiltDecorativeAndAnUnknownOneShowsQuestionMarks)
{
    // 12 in all four devices, 13 from Buttonhole on, 14 from Quilt on, 30 in Decorative alone.
    const char* devices[] = {"Practical", "Buttonhole", "Quilt", "Decorative"};
    // The outer loop picks the number and the inner one the devices from that position on: first =
    // 1 gives 13 to Buttonhole, Quilt and Decorative. The device name is part of the entry name,
    // so the posted text tells which device won the search.
    for (int first = 0; first < 3; ++first) {
        for (int d = first; d < 4; ++d) {
            addEntry(device(devices[d]).tree(), std::string(devices[d]) + " " + std::to_string(12 + first), {property(43, 12 + first)});
        }
    }
    addEntry(device("Decorative").tree(), "decorative thirty", {property(43, 30)});
    ASSERT_NO_FATAL_FAILURE(startControl());

    struct Case {
        std::int32_t number;
        bool found;
        std::int32_t category;
        std::vector<std::string> posted;
        const char* text;
    };
    // The rows build on each other. 99 is found nowhere and must leave the category as it was,
    // which is 2 only because the row for 30 ran just before it.
    const Case cases[] = {
        {12, true, 1, {"24 stitches of Practical 12"}, ""},
        {13, true, 4, {"24 stitches of Buttonhole 13"}, ""},
        {14, true, 5, {"24 stitches of Quilt 14"}, ""},
        {30, true, 2, {"24 stitches of decorative thirty"}, ""},
        {99, false, 2, {}, "???"},
    };
    for (const Case& c : cases) {
        spy->clear();
        EXPECT_EQ(value([&] { return control->selectPatternByNumber(c.number); }), c.found) << c.number;
        if (!c.posted.empty()) {
            EXPECT_TRUE(busSaw(c.posted)) << c.number;
        } else {
            // An empty expectation would match at once, before a wrong load had time to arrive, so
            // the worker is flushed first and the record compared afterwards.
            for (int i = 0; i < 20; ++i) ui.flush();
            EXPECT_EQ(spy->seen(), c.posted);
        }
        EXPECT_EQ(category(), c.category) << c.number;
        EXPECT_EQ(value([&] { return std::string(control->getModelPatternNumber()->getText()); }), c.text) << c.number;
    }
    EXPECT_TRUE(value([&] { return control->getModelPatternNumber()->isReplaceOnInput(); }));

    // The remote selection of the machine's side takes the same way.
    spy->clear();
    // The last number found left category 2, so ending in category 1 shows that the message really
    // changed the selection.
    ui.run([&] { SWCI::CMsgSWCSelectPattern::CMsgSWCSelectPatternSender().send(std::int32_t(12)); });
    EXPECT_TRUE(busSaw({"24 stitches of Practical 12"}));
    EXPECT_EQ(category(), 1);
}

TEST_F(SewControlSelectionTest, AFamilyStitchLoadsTheMemberOfTheLastFamilyIndexAndTheSiblingIndexIsKeptInAFolder)
{
    // Both sizes sit in one sub-folder, which makes them siblings. The second half of the test
    // needs that for the sibling index.
    PCC::CCatalogFolder* sizes = addFolder(device("Practical").tree(), "Sizes");
    addEntry(*sizes, "small", {property(43, 21)});
    addEntry(*sizes, "large", {property(43, 22)});
    addEntry(device("Practical").tree(), "family stitch", {property(43, 11), property(202, 5)});
    // With family 5 and index 1 only "five wide" fits on both properties: "five narrow" has the
    // wrong 203 and "six wide" the wrong 202. A lookup that ignored either property could pick a
    // wrong member.
    addEntry(device("PatternFamilies").tree(), "five narrow", {property(202, 5), property(203, 0)});
    addEntry(device("PatternFamilies").tree(), "five wide", {property(202, 5), property(203, 1)});
    addEntry(device("PatternFamilies").tree(), "six wide", {property(202, 6), property(203, 1)});
    messaging_testing::Worker par = worker("PAR");
    std::unique_ptr<uici_testing::ChangeProbe> probe;
    // The probe is made on the PAR worker and reset there at the end of the test, so its whole
    // life stays on one thread.
    par.run([&] { probe = std::make_unique<uici_testing::ChangeProbe>(std::initializer_list<std::int32_t>{562}); });
    ASSERT_NO_FATAL_FAILURE(startControl());
    // startControl() waits for the root folder of Personal only. Without this wait the number
    // could be looked up before the families are there, and the stitch itself would be loaded.
    ASSERT_TRUE(eventually([&] {
        return value([&] { return control->getCatalogPatternFamilies()->getRootFolder().isNull() == false; });
    }));

    // The family's member of the last family index is loaded in place of the stitch.
    announce(203, new PARI::CVariant(std::int32_t(1)));
    spy->clear();
    EXPECT_TRUE(value([&] { return control->selectPatternByNumber(11); }));
    EXPECT_TRUE(busSaw({"24 stitches of five wide"}));

    // Two stitches of one folder: the sibling index of the first is asked for again once the
    // machine announces another.
    announce(562, new PARI::CVariant(std::int32_t(3)));
    spy->clear();
    EXPECT_TRUE(value([&] { return control->selectPatternByNumber(21); }));
    EXPECT_TRUE(busSaw({"24 stitches of small"}));
    spy->clear();
    EXPECT_TRUE(value([&] { return control->selectPatternByNumber(22); }));
    EXPECT_TRUE(busSaw({"24 stitches of large"}));
    announce(562, new PARI::CVariant(std::int32_t(7)));
    // Index 3 was announced before "small" was chosen and counts for its folder. "large" lies in
    // the same folder, so the announcement of 7 is answered by one request that asks for 3 again.
    ASSERT_TRUE(eventually([&] { return probe->requests().size() == 1; }));
    EXPECT_EQ(probe->requests()[0]->getId(), 562);
    EXPECT_EQ(probe->requests()[0]->getValue(PARI::CParameter::Temp, true)->getLong(), 3);
    par.run([&] { probe.reset(); });
}

TEST_F(SewControlSelectionTest, WhileTheMachineSewsTheSelectionIsOffAndTheSelectionTypeFollowsAfter600ms)
{
    addEntry(device("Practical").tree(), "practical twelve", {property(43, 12)});
    addEntry(device("Personal").tree(), "mine", {property(43, 1)});
    addEntry(device("MyCombination").tree(), "combined", {property(195, 1)});
    ASSERT_NO_FATAL_FAILURE(startWithKmt());
    SelectionModelCounter types;
    // The counter is attached after the start, so the notices of starting and of the first load
    // are not counted and the test begins at 0.
    ui.run([&] { control->getModelPatternSelectionType()->attach(&types); });

    sendUSSSet(true);
    auto enabled = [&](Control::Catalog* c) { return value([&] { return c->isEnabled(); }); };
    EXPECT_FALSE(enabled(control->getCatalog()));
    EXPECT_FALSE(enabled(control->getCatalogPersonal()));
    EXPECT_FALSE(enabled(control->getCatalogMyCombination()));
    EXPECT_FALSE(value([&] { return control->getModelStitchCategory()->isEnabled(); }));
    // The effective type is 5 at once, while the count below is still 0: only the notice to the
    // model's listeners waits for the delay.
    EXPECT_EQ(value([&] { return control->getEffectivePatternSelectionType(); }), 5);
    EXPECT_EQ(value([&] { return types.count; }), 0);
    // At 10 ms a tick this is 550 ms, just short of the 600 ms. The 10 ticks that follow make it
    // 650 ms, and then exactly one notice is due.
    tick(55);
    ui.flush();
    EXPECT_EQ(value([&] { return types.count; }), 0);
    tick(10);
    EXPECT_TRUE(eventually([&] { return value([&] { return types.count; }) == 1; }));

    // A remote selection is refused while the machine sews; a reader that opens loads nothing.
    ui.run([&] { SWCI::CMsgSWCSelectPattern::CMsgSWCSelectPatternSender().send(std::int32_t(12)); });
    EXPECT_TRUE(lines.waitFor("UICSew", "CUICSewControl: selection of pattern 12 refused while sewing"));
    // Opening the reader directly goes past the disabled lists, so this checks that the load
    // itself is held back during sewing and not just the touch on an entry.
    ui.run([&] {
        const CUICSewControl::CNodePtr straight = control->getCatalog()->findNode("straight");
        control->openEntryReader(CUICSewControl::Catalog::CEntryPtr(static_cast<PCC::CCatalogEntry*>(straight.get())));
    });
    for (int i = 0; i < 30; ++i) ui.flush();
    EXPECT_EQ(spy->seen(), std::vector<std::string>{});
    EXPECT_EQ(category(), 9);

    sendUSSSet(false);
    EXPECT_TRUE(enabled(control->getCatalog()));
    EXPECT_TRUE(enabled(control->getCatalogPersonal()));
    EXPECT_TRUE(enabled(control->getCatalogMyCombination()));
    // No tick lies between the end of sewing and this check, so the second notice has to come at
    // once: only the start of sewing is delayed.
    EXPECT_EQ(value([&] { return types.count; }), 2);
    // The counter is a local object and the control lives on until TearDown(), so the model must
    // let go of it here.
    ui.run([&] { control->getModelPatternSelectionType()->detach(&types); });
}

TEST_F(SewControlSelectionTest, TheCategoryAndSelectionTypeRulesWithAndWithoutTheStitchRegulationLayout)
{
    // Folders with a sub-folder: opening one makes the selection type 2.
    addFolder(*addFolder(device("Practical").tree(), "practical"), "inner");
    addFolder(*addFolder(device("Decorative").tree(), "decorative"), "inner");
    ASSERT_NO_FATAL_FAILURE(startControl());
    // Each step sets the category model (c) or the selection type (t); then category and type.
    struct Step {
        char what;
        std::int32_t value;
        std::int32_t category;
        std::int32_t type;
    };
    // Each step goes in on the UI worker and is then awaited on category and type together. The
    // output after a failure names the step and both values found.
    auto run = [&](const Step& s) {
        ui.run([&] {
            if (s.what == 'c') {
                control->getModelStitchCategory()->setValue(float(s.value));
            } else {
                control->setPatternSelectionType(s.value);
            }
        });
        EXPECT_TRUE(eventually([&] { return category() == s.category && type() == s.type; }))
            << s.what << s.value << ": " << category() << " " << type();
    };
    // The order of the steps matters, as each starts from the state the one before it left. The 1
    // stored in the third step shows only in the fourth, when leaving 14 brings back category 1
    // with type 1 in place of the earlier 2.
    const Step withoutLayout[] = {
        {'c', 1, 1, 2},    // Practical's folder
        {'c', 14, 14, 4},  // the history: type 4
        {'t', 1, 14, 4},   // stored only while type 4
        {'c', 14, 1, 1},   // 14 again: back to the category before and the stored type
        {'c', 8, 8, 7},    // type 7
        {'c', 2, 2, 2},    // any other category ends type 7
        {'t', 4, 2, 4},
        {'t', 4, 2, 2},    // a second 4 ends type 4
    };
    for (const Step& s : withoutLayout) run(s);
    EXPECT_EQ(value([&] { return control->getModelStitchCategory()->getValue(); }), 2.0f);

    // The layout flag is static and is switched with the control running. The next table therefore
    // starts from category 2 and type 2, where the first one ended, and TearDown() resets the
    // layout for the next test.
    CUICSewControl::kmtLayout = true;
    const Step withLayout[] = {
        {'t', 4, 2, 4},
        {'t', 4, 2, 4},  // a second 4 stays
        {'c', 8, 8, 7},
    };
    for (const Step& s : withLayout) run(s);
    EXPECT_EQ(value([&] { return control->getModelStitchCategory()->getValue(); }), 8.0f);
}

// Fills Personal with the rows, selects the stitch-regulation stitch and asks to save it.
class SewControlPersonalTest : public SewControlSelectionTest {
protected:
    // The rows are named from p100 on, so 99 rows end at p198 and all begin with "p1", which a
    // test uses to tell them from the new entry. The method returns right after the request, and
    // the caller waits for the outcome it expects.
    void saveWith(int rows)
    {
        for (int i = 0; i < rows; ++i) addEntry(device("Personal").tree(), "p" + std::to_string(100 + i), {property(43, i)});
        CUICSewControl::stitchThumbnailWidth = 80;
        CUICSewControl::stitchThumbnailHeight = 60;
        ASSERT_NO_FATAL_FAILURE(startWithKmt());
        combinationOf(1, 0);
        announce(82, new PARI::CVariant(std::int32_t(1)));
        ui.run([&] { control->addPatternToPersonalProgram(); });
    }
};

TEST_F(SewControlPersonalTest, APersonalFolderOf100RowsTakesNoMoreStitches)
{
    ASSERT_NO_FATAL_FAILURE(saveWith(100));
    EXPECT_TRUE(busSaw({"36 More than 100 Designs in Folder! Can NOT save Design! | QEL_ERROR_NOT_ENOUGH_FREE_STORAGE_SPACE"}));
    EXPECT_TRUE(inState(CUICSewControl::kSelectPattern));
    // A refused save must not leave the control registered as the callback of the Personal
    // catalogue.
    EXPECT_EQ(value([&] { return control->getCatalogPersonal()->getCatalogCB(); }), nullptr);
}

TEST_F(SewControlPersonalTest, AStitchSavedInto99RowsGetsANewNameItsThumbnailAndTheWriter)
{
    ASSERT_NO_FATAL_FAILURE(saveWith(99));
    ASSERT_TRUE(busSaw({"29"}));
    EXPECT_TRUE(inState(CUICSewControl::kSelectPattern));
    // 99 rows and the new one make 100, the last size that is reached: from 100 rows on the save
    // is refused, as the test above shows.
    EXPECT_EQ(device("Personal").tree().getChildCount(), 100u);
    PCC::CCatalogNode* made = nullptr;
    PCC::CCatalogFolder::CIterator it = device("Personal").tree().getIterator();
    while (it.hasNext()) {
        const PCC::CCatalogFolder::CNodePtr child = device("Personal").tree().nextChild(it);
        // The rows are p100 to p198, so the one entry whose name does not begin with "p1" is the
        // saved stitch. The plain pointer stays usable after the loop because the device's tree
        // still holds the node.
        if (child->getName().rfind("p1", 0) != 0) made = child.get();
    }
    ASSERT_NE(made, nullptr);
    const CUICSewControl::CParameterPtr picture = made->getProperty(44);
    ASSERT_FALSE(picture.isNull());
    const PARI::CVariant* bytes = picture->getValue(PARI::CParameter::Temp, true);
    ASSERT_TRUE(bytes != nullptr && bytes->isByteArray());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->getByteArray().getConstData()), 3), "bmp");
    // SEW_LENGTH_CONTROL_MODE has a value: the stitch is not for combinations.
    const CUICSewControl::CParameterPtr allowed = made->getProperty(116);
    ASSERT_FALSE(allowed.isNull());
    EXPECT_FALSE(allowed->getValue(PARI::CParameter::Temp, true)->getBool());
    // The number comes from the selected stitch "straight", which fillKmt() gave the 7.
    EXPECT_EQ(made->getProperty(43)->getValue(PARI::CParameter::Temp, true)->getLong(), 7);
    // What the pattern control writes reaches the entry's writer in one piece.
    ASSERT_EQ(spy->writers.size(), 1u);
    EXPECT_EQ(spy->writers[0]->write("abc", 3), 3);
    EXPECT_TRUE(spy->writers[0]->close());
}

TEST_F(SewControlPersonalTest, ASaveWhoseWriteFailsOrTakesLongerThan10sLeavesNoEntry)
{
    // The entry's name in the middle of the trace is made up by the control, so only the beginning
    // and the end are compared. The size check comes first because the unsigned subtraction would
    // wrap around for a text shorter than the ending.
    auto traced = [&](const std::string& end) {
        for (const std::string& text : lines.texts("UICSew")) {
            if (text.rfind("CUICSewControl: the save of ", 0) == 0 && text.size() > end.size() &&
                text.compare(text.size() - end.size(), end.size(), end) == 0) {
                return true;
            }
        }
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(saveWith(5));
    ASSERT_TRUE(busSaw({"29"}));
    ASSERT_TRUE(eventually([&] { return device("Personal").tree().getChildCount() == 6u; }));
    ASSERT_EQ(spy->writers.size(), 1u);

    // The pattern control never ends the write: after 10 s the made entry goes.
    tick(999);
    // 999 ticks are 9.99 s, so the entry must still be there. The flushes give a removal that came
    // too early the time to show.
    for (int i = 0; i < 5; ++i) ui.flush();
    EXPECT_EQ(device("Personal").tree().getChildCount(), 6u);
    // Two more ticks make 1001, or 10.01 s, which is past the limit.
    tick(2);
    EXPECT_TRUE(eventually([&] { return device("Personal").tree().getChildCount() == 5u; }));
    EXPECT_TRUE(traced(" took longer than 10 s; the entry is removed"));
    // A late end writes nothing.
    EXPECT_EQ(spy->writers[0]->write("abc", 3), 3);
    // After the removal the writer still takes bytes, and it is close() that reports that nothing
    // was kept. A caller has to look at the result of close() and not only at that of write().
    EXPECT_FALSE(spy->writers[0]->close());

    // A write given up by the pattern control: the entry goes at once.
    spy->clear();
    ui.run([&] { control->addPatternToPersonalProgram(); });
    ASSERT_TRUE(busSaw({"29"}));
    ASSERT_TRUE(eventually([&] { return device("Personal").tree().getChildCount() == 6u; }));
    // clear() empties the notes but keeps the writers, so the second save is found at index 1.
    ASSERT_EQ(spy->writers.size(), 2u);
    spy->writers[1]->discard();
    EXPECT_TRUE(eventually([&] { return device("Personal").tree().getChildCount() == 5u; }));
    EXPECT_TRUE(eventually([&] { return traced(" failed; the entry is removed"); }));
}

TEST_F(SewControlPersonalTest, AnEntryWhoseWriterCannotBeOpenedIsRemovedAgain)
{
    // The failure is armed before the save is asked for. The entry is then made, but opening its
    // writer fails, which is the state the control has to undo.
    device("Personal").failNext("writer");
    ASSERT_NO_FATAL_FAILURE(saveWith(5));
    EXPECT_TRUE(lines.waitFor("UICUtil", "CUIStorageDeviceCatalog error: Create and Write Catalog Entry failed"));
    EXPECT_TRUE(eventually([&] {
        for (const std::string& text : lines.texts("UICSew")) {
            if (text.rfind("CUICSewControl: the save of ", 0) == 0 && text.find(" failed; the entry is removed") != std::string::npos) {
                return true;
            }
        }
        return false;
    }));
    EXPECT_TRUE(eventually([&] { return device("Personal").tree().getChildCount() == 5u; }));
    EXPECT_TRUE(inState(CUICSewControl::kSelectPattern));
    // Without a writer there is nothing to hand over, so no save message may reach the pattern
    // control.
    EXPECT_TRUE(spy->seen().empty());
}

TEST_F(SewControlSelectionTest, TheUpperFeedDisablesStitchesThatMoveSideways)
{
    addEntry(device("Practical").tree(), "straight", {property(43, 1), boolProperty(120, false)});
    addEntry(device("Practical").tree(), "zigzag", {property(43, 2), boolProperty(120, true)});
    addEntry(device("Practical").tree(), "wave", {property(43, 3), boolProperty(120, true)});
    addEntry(device("Personal").tree(), "mine sideways", {property(43, 4), boolProperty(120, true)});
    addEntry(device("Personal").tree(), "mine straight", {property(43, 5), boolProperty(120, false)});
    ASSERT_NO_FATAL_FAILURE(startControl());
    ui.run([&] { control->getModelStitchCategory()->setValue(1.0f); });
    // The rows of the list whose item can be chosen.
    auto enabled = [&](Control::Catalog* c) {
        // getMax() is the index of the last row, hence the loop that includes it. The models are
        // read in one run on the UI worker, so the list cannot change halfway through the count.
        return value([&] {
            std::int32_t n = 0;
            for (std::int32_t i = 0; i <= std::int32_t(c->getMax()); ++i) n += c->getItemModel(float(i))->isEnabled() ? 1 : 0;
            return n;
        });
    };
    ASSERT_TRUE(eventually([&] { return enabled(control->getCatalog()) == 3; }));
    EXPECT_EQ(enabled(control->getCatalogPersonal()), 2);
    announce(325, new PARI::CVariant(true));
    // Only "straight" has property 120 set to false, so 1 of the 3 rows is left. In Personal it is
    // 1 of 2.
    EXPECT_TRUE(eventually([&] { return enabled(control->getCatalog()) == 1; })) << enabled(control->getCatalog());
    EXPECT_EQ(enabled(control->getCatalogPersonal()), 1);
    // A search for a sideways stitch finds nothing while the upper feed is on.
    EXPECT_TRUE(value([&] {
        // Number 2 is "zigzag", which is in the device but moves sideways. The filter thus holds
        // for searches as well as for the rows shown.
        return control->getCatalog()->selectEntryInDevice(Control::CParameterPtr(new PARI::CParameter(43, new PARI::CVariant(2))), false).isNull();
    }));
    announce(325, new PARI::CVariant(false));
    EXPECT_TRUE(eventually([&] { return enabled(control->getCatalog()) == 3; })) << enabled(control->getCatalog());
    EXPECT_EQ(enabled(control->getCatalogPersonal()), 2);
}

}  // namespace
