// The embroidery control as the client of a real storage catalogue over a device in memory:
// new designs come from the user's designs, a picked entry is read and loaded, a number that
// matches no entry shows "???", and saving and deleting go through the user's saved designs.
#include "CatalogControlTesting.h"

#include <algorithm>
#include <chrono>

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegThing.h"
#include "ui/UICEby/TraceChannel.h"

using namespace control_testing;
using combined_testing::ScriptedBoxes;

namespace {

// The device made[0] holds the user's designs, with Rose and Tulip, and made[1] the saved ones,
// with Saved. Most tests drive the control into a state, act on the catalogue and then check the
// state reached and what the device lists.
class CUICEbyControlCatalogTest : public catalog_control_testing::CatalogControlTest {};

TEST_F(CUICEbyControlCatalogTest, APickedEntryIsReadAndLoadedAsTheNewDesign)
{
    startWithCatalogue();
    call([](Control& c) { c.newDesign(); });
    ASSERT_EQ(leaf(), "newDesign_select");
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    // Tells the in-memory engine what its next load yields. Without it the load brings no design,
    // which other tests here use as the failure case.
    engine->designs.prepareLoad(0, 0, 40, 40, "Rose");
    // Setting the catalogue's value is how an entry is picked: 0 is the first one listed, Rose.
    on([&] { catalog->setValue(0.0F); });
    EXPECT_TRUE(reaches("editDesign"));
    on([&] {
        EXPECT_EQ(combined->getDesignCount(), 1);
        EXPECT_EQ(catalog->getFolderPresentation(), Control::kFeatureLabelProperty);
    });
}

TEST_F(CUICEbyControlCatalogTest, ANumberThatMatchesNoEntryShowsQuestionMarks)
{
    startWithCatalogue();
    call([](Control& c) { c.newDesign(); });
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    call([](Control& c) { c.findDesignByNumber(); });
    ASSERT_EQ(leaf(), "newDesign_findByNumber");
    std::string shown;
    on([&] {
        // The second argument says that the number is complete. No entry has the number 4, so the
        // marks replace it.
        control->selectDesignByNumber(4, true);
        shown = control->getNumberText()->getText();
    });
    EXPECT_EQ(shown, "???");
    // A number that is there, finished: found and the text cleared.
    on([&] {
        // The entry with number 5 exists, so the finished search clears the text instead of
        // leaving the digits.
        control->selectDesignByNumber(5, true);
        shown = control->getNumberText()->getText();
    });
    EXPECT_EQ(shown, "");
}

TEST_F(CUICEbyControlCatalogTest, AnEntryIsDeletedOnlyWhenTheUserConfirms)
{
    startWithCatalogue();
    call([](Control& c) { c.newDesign(); });
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    call([](Control& c) { c.deleteDesign(); });
    ASSERT_EQ(leaf(), "createDesign_deleteDesign");
    // Deleting has a mode of its own, 4, against 0 while selecting a new design and 2 in the save
    // dialog.
    EXPECT_EQ(mode(), 4);
    ScriptedBoxes& asked = boxes();
    // The scripted box answers 1 for no and 0 for yes, so the first pick must ask, box 7, and
    // leave both entries in place.
    asked.answer = 1;
    on([&] { catalog->setValue(0.0F); });
    settle();
    EXPECT_EQ(asked.kinds, (std::vector<std::int32_t>{7}));
    EXPECT_TRUE(showing("EmbroideryUserDesigns"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Rose", "Tulip"}));
    asked.answer = 0;
    on([&] { catalog->setValue(0.0F); });
    // The deletion passes through the device and the listing follows later, so it is polled,
    // settling before each look.
    EXPECT_TRUE(testing_support::eventually([&] {
        settle();
        return listed() == std::vector<std::string>{"Tulip"};
    }));
    // The control stays in the delete state after a deletion, so another entry can be removed
    // without entering it again.
    EXPECT_EQ(leaf(), "createDesign_deleteDesign");
    // Escape goes back to where the selection was.
    call([](Control& c) { c.escape(); });
    EXPECT_EQ(leaf(), "newDesign_select");
}

TEST_F(CUICEbyControlCatalogTest, ASaveAsksForAUniqueNameAndWritesTheDesignIntoANewEntry)
{
    startWithCatalogue();
    // The first number is the room that is left; a million is far more than the ten stitches here
    // need.
    made[1]->setSpace(1e6, 2e6);
    ASSERT_TRUE(opensSaveDialog());
    call([](Control& c) { c.saveDesign(); });
    // The name, the entry and its writer come back; the design is written and editing goes on.
    EXPECT_TRUE(reaches("editDesign"));
    // The new entry joins the one that was there, so two are listed once the device has finished.
    EXPECT_TRUE(testing_support::eventually([&] {
        settle();
        return listed().size() == 2;
    })) << listed().size();
}

TEST_F(CUICEbyControlCatalogTest, ACatalogueErrorWhileSavingReturnsToTheSaveDialog)
{
    startWithCatalogue();
    made[1]->setSpace(1e6, 2e6);
    ASSERT_TRUE(opensSaveDialog());
    // Asking for a unique name is the first step of a save. Failing there means that no entry has
    // been made yet, so the list must still show only Saved.
    made[1]->failNext("unique");
    call([](Control& c) { c.saveDesign(); });
    EXPECT_TRUE(reaches("saveDesign"));
    EXPECT_TRUE(showing("MyDesign"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Saved"}));
}

TEST_F(CUICEbyControlCatalogTest, OverwritingAPickedEntryAsksFirst)
{
    startWithCatalogue();
    made[1]->setSpace(1e6, 2e6);
    ASSERT_TRUE(opensSaveDialog());
    ScriptedBoxes& asked = boxes();
    // Refused: back to the save dialog.
    asked.answer = 1;
    // In the save dialog, picking an entry means overwriting it. The refusal must lead back to the
    // dialog with the saved designs still open, ready for the second pick.
    on([&] { catalog->setValue(0.0F); });
    EXPECT_TRUE(reaches("saveDesign"));
    EXPECT_TRUE(showing("MyDesign"));
    asked.answer = 0;
    on([&] { catalog->setValue(0.0F); });
    EXPECT_TRUE(reaches("editDesign"));
    // Box 11 comes up once for each pick: the earlier refusal is not remembered and neither is the
    // answer.
    EXPECT_EQ(asked.kinds, (std::vector<std::int32_t>{11, 11}));
    // Overwriting reuses the entry, so the list does not grow.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Saved"}));
}

TEST_F(CUICEbyControlCatalogTest, TooLittleSpaceRefusesTheSave)
{
    startWithCatalogue();
    // Ten stitches need more than 20.
    made[1]->setSpace(20, 100);
    ASSERT_TRUE(opensSaveDialog());
    call([](Control& c) { c.saveDesign(); });
    EXPECT_TRUE(reaches("saveDesign"));
    // Refused before anything is written; the control keeps the save mode, so the user can delete
    // something and try again.
    EXPECT_EQ(mode(), 2);
}

TEST_F(CUICEbyControlCatalogTest, AnUnansweredSaveTimesOutAfterEightySecondsAndIgnoresEscapeMeanwhile)
{
    startWithCatalogue();
    made[1]->setSpace(1e6, 2e6);
    ASSERT_TRUE(opensSaveDialog());
    // Holds back the answer to the first step of the save, which leaves the control waiting for as
    // long as the test wants.
    made[1]->withholdNames(true);
    call([](Control& c) { c.saveDesign(); });
    ASSERT_TRUE(reaches("saving"));
    // The request has to be at the device before the escape and the clock steps, or the test might
    // act on a save that has not started to wait.
    ASSERT_TRUE(testing_support::eventually([&] { return made[1]->withheldCount() == 1; }));
    call([](Control& c) { c.escape(); });
    EXPECT_EQ(leaf(), "saving") << "Escape is ignored while writing";
    // Eighty seconds are 8000 steps. After 7998 the control still waits, and four more carry it
    // past the limit, so both sides of the border are checked.
    step(7998);
    EXPECT_EQ(leaf(), "saving");
    step(4);
    EXPECT_EQ(leaf(), "saveDesign");
    EXPECT_TRUE(lines.waitFor("UICEby", "Saving an Ebmroidery-Design timed out!"));
    // A name that comes late makes no entry.
    made[1]->answerNames();
    settle();
    EXPECT_EQ(leaf(), "saveDesign");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Saved"}));
}

TEST_F(CUICEbyControlCatalogTest, TheUsersSavedDesignsHoldAtMostAHundred)
{
    // "Saved" and 98 more: one more fits; a hundred refuse the next.
    for (int i = 1; i < 99; ++i) catalog_testing::addEntry(made[1]->tree(), "d" + std::to_string(i), {catalog_testing::boolProperty(78, false)});
    // The entries must be in the device's tree before the catalogue starts, so that it lists all
    // 99 from the beginning.
    startWithCatalogue();
    made[1]->setSpace(1e9, 2e9);
    // The second round builds on the first: the save at 99 brings the count to 100, which is what
    // the next one starts from and is refused at.
    for (const std::size_t before : {std::size_t(99), std::size_t(100)}) {
        SCOPED_TRACE(before);
        ASSERT_TRUE(opensSaveDialog());
        ASSERT_EQ(listed().size(), before);
        call([](Control& c) { c.saveDesign(); });
        if (before == 99) {
            EXPECT_TRUE(reaches("editDesign"));
            EXPECT_TRUE(testing_support::eventually([&] {
                settle();
                return listed().size() == 100;
            }));
        } else {
            EXPECT_TRUE(reaches("saveDesign"));
            // Gives an entry made by mistake the time to show up before the count is checked.
            settle();
            EXPECT_EQ(listed().size(), 100U);
        }
    }
}

TEST_F(CUICEbyControlCatalogTest, NewDesignsComeFromTheUsersDesignsWithFoldersLabelledUnlessTheCardIsOpen)
{
    PCC::CCatalogFolder* flowers = catalog_testing::addFolder(made[0]->tree(), "Flowers");
    // The control presents folders by this property, so the folder needs it in order to be listed
    // under its name.
    flowers->setProperty(catalog_testing::textProperty(Control::kFeatureLabelProperty, "Flowers"));
    startWithCatalogue();
    call([](Control& c) { c.newDesign(); });
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Rose", "Tulip", "Flowers"}));
    // Back to editing with the card open: a new design is chosen from the card.
    engine->designs.prepareLoad(0, 0, 40, 40, "Rose");
    // Picking Rose is just the way back to editing, where the card can be opened.
    on([&] { catalog->setValue(0.0F); });
    ASSERT_TRUE(reaches("editDesign"));
    on([&] {
        // Some other presentation, so the check further down shows that newDesign sets the label
        // property again.
        catalog->setFolderPresentation(76);
        catalog->acquireDevice("EBY_PC_CARD", {}, true);
    });
    ASSERT_TRUE(showing("EBY_PC_CARD"));
    call([](Control& c) { c.newDesign(); });
    ASSERT_EQ(leaf(), "newDesign_select");
    // An open card is kept as the source; newDesign turns to the user's designs only when no card
    // is open.
    EXPECT_TRUE(showing("EBY_PC_CARD"));
    on([&] { EXPECT_EQ(catalog->getFolderPresentation(), Control::kFeatureLabelProperty); });
    EXPECT_EQ(listed(), (std::vector<std::string>{"Card"}));
}

TEST_F(CUICEbyControlCatalogTest, TestDesignsComeFromTheirOwnDevice)
{
    startWithCatalogue();
    call([](Control& c) { c.newDesign(); });
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    // Replaces the device that newDesign opened, so the listing must show only what the test
    // device holds.
    call([](Control& c) { c.selectTestDesign(); });
    EXPECT_TRUE(showing("EmbroideryTestDesigns"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Test"}));
}

TEST_F(CUICEbyControlCatalogTest, AChosenEntryTurnsMonochromeStitchingOffAndForgetsTheResumePoint)
{
    // Records the requests made for the monochrome parameter while the control works; take hands
    // them over and empties the record.
    auto& settings = makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{Control::kMonochromeStitchingParameter});
    startWithCatalogue();
    // A resume point read by a stitch-out.
    eeprom->preset(Control::kResumeSlot, 40);
    // The resume point has to be read by a real stitch-out first, otherwise there would be nothing
    // for the chosen entry to forget.
    walkToStitchStopped();
    call([](Control& c) { c.editDesign(); });
    ASSERT_EQ(leaf(), "editDesign");
    call([](Control& c) { c.newDesign(); });
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    // Walking through the states may have written as well; only writes caused by picking the entry
    // should count.
    eeprom->writes.clear();
    // Flushing before take brings requests that are still on their way into the record, so that
    // they are dropped with the rest and not mistaken for effects of the pick.
    ui.flush();
    settings.take();
    engine->designs.prepareLoad(0, 0, 40, 40, "Tulip");
    on([&] { catalog->setValue(1.0F); });
    ASSERT_TRUE(reaches("editDesign"));
    ui.flush();
    // Monochrome stitching off; the basting setting back to none asks to be saved.
    EXPECT_EQ(settings.take(), (std::vector<std::string>{"change 135=0 ", "save"}));
    // Forgetting the resume point means writing -1 into its slot, so it is gone after a restart
    // too.
    EXPECT_EQ(eeprom->writes, (std::vector<std::string>{"14=-1"}));
}

TEST_F(CUICEbyControlCatalogTest, AnEntryThatDoesNotLoadReturnsToTheSelectionWithNothingChosen)
{
    startWithCatalogue();
    eeprom->preset(Control::kResumeSlot, 40);
    walkToStitchStopped();
    call([](Control& c) { c.editDesign(); });
    call([](Control& c) { c.newDesign(); });
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    eeprom->writes.clear();
    // Nothing prepared: the engine reads no design from the entry.
    on([&] { catalog->setValue(1.0F); });
    // The state alone would not do, because it has the same name before the entry is picked. Only
    // the chosen value returning to -1 shows that the failed load has been dealt with.
    ASSERT_TRUE(testing_support::eventually([&] {
        float chosen = 0.0F;
        on([&] { chosen = catalog->getValue(); });
        return leaf() == "newDesign_select" && chosen == -1.0F;
    }));
    EXPECT_EQ(mode(), 0);
    // The resume point stays.
    EXPECT_TRUE(eeprom->writes.empty());
}

TEST_F(CUICEbyControlCatalogTest, AfterQuestionMarksTheNextDigitStartsANewNumber)
{
    startWithCatalogue();
    call([](Control& c) { c.newDesign(); });
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    call([](Control& c) { c.findDesignByNumber(); });
    ASSERT_EQ(leaf(), "newDesign_findByNumber");
    UICUtil::CUIModelText* typed = nullptr;
    on([&] {
        typed = control->getNumberText();
        // Typed and finished through the text model, as the user would do it, while the earlier
        // test calls the control directly.
        typed->addText("4");
        typed->finish();
    });
    std::string shown;
    on([&] { shown = typed->getText(); });
    ASSERT_EQ(shown, "???");
    // The digit replaces the marks and selects the entry of its number while typing.
    float chosen = -1.0F;
    on([&] {
        typed->addText("5");
        shown = typed->getText();
        chosen = catalog->getValue();
    });
    EXPECT_EQ(shown, "5");
    EXPECT_EQ(chosen, 1.0F);
}

TEST_F(CUICEbyControlCatalogTest, ACatalogueDetachedInTheSaveDialogIsNotUsed)
{
    startWithCatalogue();
    made[1]->setSpace(1e6, 2e6);
    ASSERT_TRUE(opensSaveDialog());
    MMU::CRcPtrConst<PCC::CCatalogEntry> saved;
    on([&] {
        // Keeps a reference to the entry before the catalogue lets go, so it can be offered later.
        // The cast gives null for a node that is not an entry, which the assertion below catches.
        saved = MMU::CRcPtrConst<PCC::CCatalogEntry>(dynamic_cast<PCC::CCatalogEntry*>(catalog->getNodeAt(0).get()));
        // Detaches the control from the catalogue while its save dialog is open; from here it must
        // act as if it had none.
        catalog->setCatalogCB(nullptr);
    });
    ASSERT_FALSE(saved.isNull());
    ScriptedBoxes& asked = boxes();
    // Saving finds no room, overwriting asks nothing, deleting neither.
    call([](Control& c) { c.saveDesign(); });
    EXPECT_EQ(leaf(), "saveDesign");
    // Offers the entry to the control although its catalogue is gone: the control has to ignore
    // it, with no box and no change of state.
    chosen(saved);
    EXPECT_EQ(leaf(), "saveDesign");
    call([](Control& c) { c.deleteDesign(); });
    ASSERT_EQ(leaf(), "deleteDesign");
    chosen(saved);
    EXPECT_EQ(leaf(), "deleteDesign");
    EXPECT_TRUE(asked.kinds.empty());
    // Two escapes are needed: the first leaves the delete state for the save dialog, the second
    // returns to editing.
    call([](Control& c) { c.escape(); });
    call([](Control& c) { c.escape(); });
    EXPECT_EQ(leaf(), "editDesign");
    // The device still holds its one design.
    on([&] { catalog->setCatalogCB(control); });
    // Attached again only to look at the device, where the design must have survived the attempts
    // above.
    EXPECT_TRUE(showing("MyDesign"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Saved"}));
}

TEST_F(CUICEbyControlCatalogTest, TheAttachedCatalogueIsTracedOnce)
{
    TCSI::CTraceChannel& channel = UICEby::traceChannel();
    // The level is put back once the control has used the catalogue, because other tests share the
    // channel.
    const std::int32_t level = channel.getLevel();
    channel.setLevel(TCSI::Level::Info);
    startWithCatalogue();
    call([](Control& c) { c.newDesign(); });
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    channel.setLevel(level);
    const std::vector<std::string> texts = lines.texts("UICEby");
    // Starting and opening the selection both involve the catalogue, yet the line must appear a
    // single time and not on each use.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "CUICEbyControl: catalogue attached"), 1);
}

TEST_F(CUICEbyControlCatalogTest, ACatalogueOnAnotherThreadThanTheControlsIsNotTaken)
{
    // The argument puts the catalogue on a thread of its own. The control then refuses it and says
    // so in the trace.
    startWithCatalogue(true);
    EXPECT_TRUE(lines.waitFor("UICEby", "CUICEbyControl: the catalogue runs on another thread than the control: it is not used"));
    // Asked on the catalogue's own thread, unlike the control below, which is asked through on.
    onCatalogue([&] { EXPECT_EQ(catalog->getCatalogCB(), nullptr); });
    call([](Control& c) { c.newDesign(); });
    on([&] { EXPECT_EQ(control->getCatalog(), nullptr); });
    EXPECT_TRUE(listed().empty()) << "the control opened no device on it";
}

TEST_F(CUICEbyControlCatalogTest, AnEntryWithoutPictureGetsOneUnlessItsDeviceIsSlow)
{
    startWithCatalogue();
    call([](Control& c) { c.newDesign(); });
    ASSERT_TRUE(showing("EmbroideryUserDesigns"));
    // Asks for a picture through the callback interface that the catalogue itself uses.
    auto pictureOf = [&](const char* name) {
        UICUtil::CUIStorageDeviceCatalog::CParameterPtr picture;
        on([&] {
            const auto node = catalog->findNode(name);
            // The cast is unchecked, so the helper must be called only with names of entries and
            // not of folders.
            const MMU::CRcPtrConst<PCC::CCatalogEntry> entry(static_cast<const PCC::CCatalogEntry*>(node.get()));
            picture = static_cast<UICUtil::CUIStorageDeviceCatalog::ICatalogCB*>(control)->getThumbnail(made[0], catalog->getRootFolder(), entry);
        });
        return picture;
    };
    // Pictures are drawn on a screen.
    L32Screen screen{PegRect(0, 0, 479, 271)};
    // The screen is a local object, so the pointer to it is cleared again right after the drawing
    // and cannot outlive it.
    on([&] { PegThing::SetScreenPtr(&screen); });
    // The picture is made by loading the entry's design, so the engine needs something to load.
    engine->designs.prepareLoad(0, 0, 40, 40, "Rose");
    const UICUtil::CUIStorageDeviceCatalog::CParameterPtr rose = pictureOf("Rose");
    on([&] { PegThing::SetScreenPtr(nullptr); });
    ASSERT_FALSE(rose.isNull());
    EXPECT_EQ(rose->getId(), UICUtil::CUIStorageDeviceCatalog::kThumbnailProperty);
    // A device that does not answer costs the picture, not the display.
    made[0]->withholdReaders(true);
    // The caller waits inside getThumbnail, so an unanswered request has to be given up in bounded
    // time and return null; thirty seconds is a generous limit for that.
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(pictureOf("Tulip").isNull());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(30));
    // The late answer goes to nobody.
    EXPECT_EQ(made[0]->answerReaders(), 1U);
    // The count of 1 shows that a reader had really been asked for. Its late answer must not
    // disturb the selection, which the next check confirms.
    settle();
    EXPECT_EQ(leaf(), "newDesign_select");
}

TEST_F(CUICEbyControlCatalogTest, AnAddedDesignJoinsTheOthersAndOneThatDoesNotLoadLeadsBackWithTheResumePointForgotten)
{
    // Each row gives the state, the number of designs, the writes to the resume slot and the
    // chosen value. The design already in the hoop counts, so a loaded one makes 2 and a failed
    // one leaves 1.
    const struct {
        const char* name;
        bool loads;
        const char* leaf;
        std::int32_t designs;
        std::vector<std::string> resumeWrites;
        float chosen;
    } cases[] = {
        {"loaded", true, "editDesign", 2, {}, 0.0F},
        {"not loaded", false, "select", 1, {"14=-1"}, -1.0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startWithCatalogue();
        ASSERT_EQ(leaf(), "editDesign");
        eeprom->preset(Control::kResumeSlot, 40);
        walkToStitchStopped();
        call([](Control& control) { control.editDesign(); });
        call([](Control& control) { control.addDesign(); });
        ASSERT_EQ(leaf(), "select");
        ASSERT_TRUE(showing("EmbroideryUserDesigns"));
        // Drops the writes of the walk, so the comparison below sees only what adding the entry
        // causes.
        eeprom->writes.clear();
        // Left out in the second row, which makes the load fail without touching the device.
        if (c.loads) engine->designs.prepareLoad(0, 0, 40, 40, "Rose");
        on([&] { catalog->setValue(0.0F); });
        // State and chosen value are awaited together: for the failed load the state is the one
        // the pick started from, and only the value -1 tells that it is over.
        EXPECT_TRUE(testing_support::eventually([&] {
            float chosen = 0.0F;
            on([&] { chosen = catalog->getValue(); });
            return leaf() == c.leaf && chosen == c.chosen;
        }));
        on([&] { EXPECT_EQ(combined->getDesignCount(), c.designs); });
        EXPECT_EQ(eeprom->writes, c.resumeWrites);
        // Each row starts its own catalogue and control, so these are ended here and the
        // combination emptied; otherwise the second row would begin with the designs of the first.
        endCatalogueAndControl();
        on([&] { combined->clear(); });
    }
}

}  // namespace
