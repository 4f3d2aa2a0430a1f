// The service screens' parameter objects: the dealer data copied line by line from a file of
// the data root into 284..287 (blank lines skipped, long lines cut, control bytes dropped, a
// notice for a missing file), the maintenance-note ring 478..482 with the stitch counter 252,
// and the sensor distance over two announced parameters.
#include "ui/UICUtil/ParameterUITesting.h"

#include <filesystem>

#include "support/FileAccessTesting.h"
#include "ui/UICSrc/CUIActionFillDealerDataFromFile.h"
#include "ui/UICSrc/CUIActionResetServiceStitches.h"
#include "ui/UICSrc/CUICSrcModelDistance.h"

using namespace param_ui_testing;
using UICSrc::CUIActionFillDealerDataFromFile;
using UICSrc::CUIActionResetServiceStitches;

namespace {

// Records each box as "kind text" and answers it; a confirmed edit box gets the entry.
class RecordingBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    // Stands in for the user. A parameter marks an edit box, whose entry is put into the temporary
    // value, where the action finds it. With confirm off the parameter is left untouched. A null
    // text is recorded as an empty one.
    std::int32_t execute(std::int32_t kind, const char* text, CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        shown.push_back(std::to_string(kind) + " " + (text != nullptr ? text : ""));
        if (!confirm) return UICUtil::IUIWinMsgBox::kNotConfirmed;
        if (parameter != nullptr) parameter->setTemp(new CVariant(entry));
        return UICUtil::IUIWinMsgBox::kConfirmed;
    }
    // Holds for each box until the test changes it.
    bool confirm = true;
    std::string entry;
    // Collects over the whole test, so a check after several runs sees the boxes of all of them
    // unless it is cleared.
    std::vector<std::string> shown;
};

// Runs the service actions on the ui worker and returns the parameter changes they asked for as
// texts such as "change 284="A"", in the order of sending.
class ServiceModelsTest : public ParamUITest {
protected:
    void SetUp() override
    {
        ParamUITest::SetUp();
        // The folder is made but not the file, so a test that writes none meets a missing file in
        // an existing folder.
        std::filesystem::create_directories(root / "PC_CARD");
        shownBoxes = new RecordingBoxes;
        UICUtil::IUIWinMsgBox::IFactory::setInstance(shownBoxes);
    }
    // The change requests of the dealer action run on the file's bytes.
    std::vector<std::string> dealerRequests(const std::string& bytes)
    {
        // Replaces the file of the run before, which lets a test go through several contents.
        testing_support::writeFile(root / "PC_CARD" / "dealerdata.txt", bytes);
        return runDealer();
    }
    // Runs the action on whatever file is there, or on none. The four ids are named before it
    // executes and the requests taken afterwards.
    std::vector<std::string> runDealer()
    {
        requests({284, 285, 286, 287});
        ui.run([] {
            // The action gets a relative path with a backslash, which leads to the file written
            // under root.
            MMU::CRcPtr<CUIActionFillDealerDataFromFile> action(new CUIActionFillDealerDataFromFile("PC_CARD\\dealerdata.txt"));
            action->execute(0.0f);
        });
        return taken();
    }
    // Does the same for the note action, watching the five slots and the stitch counter. The
    // answer to its box comes from shownBoxes, which is set beforehand.
    std::vector<std::string> noteRequests()
    {
        requests({478, 479, 480, 481, 482, 252});
        ui.run([] {
            MMU::CRcPtr<CUIActionResetServiceStitches> action(new CUIActionResetServiceStitches);
            action->execute(0.0f);
        });
        return taken();
    }

    RecordingBoxes* shownBoxes = nullptr;
};

}  // namespace

TEST_F(ServiceModelsTest, DealerLinesGoToTheFourParametersWhateverTheirEnds)
{
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<std::string> requests;
    };
    const std::vector<std::string> ab{"change 284=\"A\"", "change 285=\"B\""};
    // A skipped line uses up no parameter, so B lands in 285 in each row that has it. In the
    // control-byte row the tab, 0x01 and 0x7F vanish from the first line and leave "Axy", and the
    // second line becomes empty and is skipped. Parameters without a line get no request, so an
    // empty file clears nothing.
    const Row rows[] = {
        {"CR LF", "A\r\nB\r\n", ab},
        {"bare LF, no end after B", "A\nB", ab},
        {"blank lines between", "\r\n\nA\r\n\r\n\n\rB\n\n", ab},
        {"six lines keep four", "1\n2\n3\n4\n5\n6\n",
         {"change 284=\"1\"", "change 285=\"2\"", "change 286=\"3\"", "change 287=\"4\""}},
        {"control bytes dropped, a line of them skipped", std::string("A\tx\x01y\x7f\n\x02\x03\nB"), {"change 284=\"Axy\"", "change 285=\"B\""}},
        {"an empty file", "", {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(dealerRequests(row.bytes), row.requests) << row.what;
    }
    EXPECT_EQ(shownBoxes->shown, std::vector<std::string>{}) << "a found file shows nothing";
}

TEST_F(ServiceModelsTest, ALongDealerLineIsCutToTheTextLimit)
{
    // The first 255 of the 10000 characters are kept and the rest of the line is thrown away. It
    // does not run over into 285, which gets the following line.
    const std::vector<std::string> sent = dealerRequests(std::string(10000, 'x') + "\nnext");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "change 284=\"" + std::string(255, 'x') + "\"");
    EXPECT_EQ(sent[1], "change 285=\"next\"");
}

TEST_F(ServiceModelsTest, WithoutTheFileANoticeNamesItAndNothingChanges)
{
    // No file has been written in this test.
    EXPECT_EQ(runDealer(), std::vector<std::string>{});
    EXPECT_EQ(shownBoxes->shown, std::vector<std::string>{"0 File dealerdata.txt not found!"});
    // The notice is limited to 199 characters by shortening the name, not the ending: 5 for "File
    // ", 180 of the name and 14 for "... not found!".
    const std::string longName = CUIActionFillDealerDataFromFile::notFoundText("PC_CARD\\" + std::string(500, 'n'));
    EXPECT_EQ(longName.size(), 199u);
    EXPECT_EQ(longName.substr(longName.size() - 14), "... not found!");
    // A path without a folder is used whole.
    EXPECT_EQ(CUIActionFillDealerDataFromFile::notFoundText("plain.txt"), "File plain.txt not found!");
}

TEST_F(ServiceModelsTest, TheNoteGoesToTheFirstEmptySlotClearsTheNextAndResetsTheCounter)
{
    shownBoxes->entry = "oil changed";
    // The slot after the new note is emptied to mark where the next one goes. The counter is reset
    // last.
    EXPECT_EQ(noteRequests(), (std::vector<std::string>{"change 478=\"oil changed\"", "change 479=\"\"", "change 252=0 "}))
        << "all without a value";
    EXPECT_EQ(shownBoxes->shown, std::vector<std::string>{"5 "});

    // The newest note in 482, 478 emptied after it (or never written, as shipped): the next
    // goes to 478 and empties 479.
    for (std::int32_t id : {479, 480, 481, 482}) announce(id, new CVariant("note"));
    // An empty slot may hold no value or a text of length zero; both are taken as free.
    for (CVariant* empty : {new CVariant, new CVariant(std::string())}) {
        announce(478, empty);
        shownBoxes->entry = "belt";
        EXPECT_EQ(noteRequests(), (std::vector<std::string>{"change 478=\"belt\"", "change 479=\"\"", "change 252=0 "}));
    }
}

TEST_F(ServiceModelsTest, ACancelledOrEmptyNoteAndAFullRingSendNothingAndTheFullRingSaysSo)
{
    shownBoxes->confirm = false;
    // The list covers 252 too, so a cancelled note leaves the stitch counter as it is.
    EXPECT_EQ(noteRequests(), std::vector<std::string>{}) << "cancelled";
    shownBoxes->confirm = true;
    shownBoxes->entry = "";
    EXPECT_EQ(noteRequests(), std::vector<std::string>{}) << "empty entry";
    for (std::int32_t id = 478; id <= 482; ++id) announce(id, new CVariant("note"));
    // Drops the two entry boxes of the cancelled and the empty note.
    shownBoxes->shown.clear();
    shownBoxes->entry = "x";
    EXPECT_EQ(noteRequests(), std::vector<std::string>{}) << "all five full";
    EXPECT_EQ(shownBoxes->shown, std::vector<std::string>{std::string("0 ") + CUIActionResetServiceStitches::kRingFullText})
        << "only the notice, no entry box";
}

TEST_F(ServiceModelsTest, TheDistanceIsTheLengthOfTheAnnouncedPositionAndZeroWithoutOne)
{
    UICSrc::CUICSrcModelDistance* distance = nullptr;
    Observer observer;
    ui.run([&] {
        distance = new UICSrc::CUICSrcModelDistance(245, 246);
        // The model is used over several runs, so the test holds its own reference until the
        // release() at the end.
        distance->addRef();
        distance->attach(&observer);
    });
    auto value = [&] {
        // A length cannot be negative, so -1 would show that the value was not read.
        float v = -1.0f;
        ui.run([&] { v = distance->getValue(); });
        return v;
    };
    announce(245, new CVariant(3.0f));
    EXPECT_EQ(value(), 0.0f) << "y never announced";
    announce(246, new CVariant(4.0f));
    EXPECT_FLOAT_EQ(value(), 5.0f);
    // The sign drops out in the squares: 36 + 64 gives 10. The second coordinate comes as an
    // integer and is taken like a float.
    announce(245, new CVariant(-6.0f));
    announce(246, new CVariant(std::int32_t(8)));
    EXPECT_FLOAT_EQ(value(), 10.0f);
    announce(246, new CVariant);
    EXPECT_EQ(value(), 0.0f) << "y without a value";
    // The observer is told of each announcement, including the first and the last, which both
    // leave the distance at 0.
    EXPECT_EQ(observer.count, 5) << "one per announcement";
    ui.run([&] {
        distance->detach(&observer);
        distance->release();
    });
}
