// The embroidery control's saving, overwriting and deleting as the machine sees them: run-mode
// changes forbidden while a design is written and allowed again after the writer or the
// time-out, the full-storage message on the application bus, the questions asked under a
// system-mode lock, and what an answer does to real files.
#include "CatalogControlTesting.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "interfaces/MACI/ModeRequestMessages.h"
#include "messaging/MSB/CMsgBusMGR.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "persistence/SDDWin32/CWin32FsDevice.h"
#include "support/FileAccessTesting.h"
#include "system/SYM/CSystemMGR.h"

using combined_testing::ScriptedBoxes;

namespace {

using namespace std::chrono_literals;

// Must match, character for character, what SavingBusSpy builds in onMsgUIMessageBox: "box ", the
// text, " | " and the caption. Whoever changes that format must change this line too.
constexpr const char* kStorageTestFullStorage = "box Not enough free Storage-Space! Can NOT save Design! | QEL_ERROR_NOT_ENOUGH_FREE_STORAGE_SPACE";

// Notes "allow 0" / "allow 1" and "box <text> | <caption>" on the bus thread.
class SavingBusSpy : public MSBI::CMsgHandler {
public:
    SavingBusSpy()
    {
        // The two kinds accepted here are those whose handlers are overridden below; a further
        // handler needs its own line here.
        setAccepting(MSBI::kMsgAllowChangeRunMode, true);
        setAccepting(MSBI::kMsgUIMessageBox, true);
    }
    // Unsubscribing happens in this destructor because m_mutex and m_seen are destroyed right
    // after its body; a message delivered later would write into dead members.
    ~SavingBusSpy() override { unsubscribe(); }
    std::string getName() const override { return "SavingBusSpy"; }
    void onMsgAllowChangeRunMode(const MSBI::CMsgAllowChangeRunMode& m) override
    {
        add(std::string("allow ") + (m.isAllowed() ? "1" : "0"));
    }
    void onMsgUIMessageBox(const MSBI::CMsgUIMessageBox& m) override { add("box " + m.getText() + " | " + m.getCaption()); }
    // Returns a copy made under the lock, since the bus thread may append while the test thread
    // reads. Two calls are two snapshots and can differ in length.
    std::vector<std::string> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    void add(std::string line)
    {
        std::lock_guard lock(m_mutex);
        m_seen.push_back(std::move(line));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

// The system-mode lock as the machine controller counts it, at once on the sender's thread.
class LockCount : public MACI::CMsgMACLockSystemMode::CMsgMACLockSystemModeReceiver {
public:
    LockCount() { setDirectDelivery(true); }
    // Each lock adds one and each unlock takes one away, so 1 means a single lock is held and 0
    // means that all were given back.
    void receive(const MACI::CMsgMACLockSystemMode& m) override { held += m.getLock() ? 1 : -1; }
    std::atomic<int> held{0};
};

// Boxes that note how many locks were held while they asked.
class LockSeeingBoxes : public ScriptedBoxes {
public:
    explicit LockSeeingBoxes(LockCount& locks) : m_locks(locks) {}
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox** box) override
    {
        // Noted before the base class answers, so the count is the one in force when the question
        // is put. There is one entry per box, in the same order as the kinds.
        locksWhileAsked.push_back(m_locks.held.load());
        return ScriptedBoxes::execute(kind, text, parameter, box);
    }
    std::vector<int> locksWhileAsked;

private:
    // Only a reference: the LockCount must outlive these boxes.
    LockCount& m_locks;
};

// The catalogue fixture with the system manager and the application bus running beside it.
class CUICEbyControlStorageTest : public catalog_control_testing::CatalogControlTest {
protected:
    // The system manager is created and the bus registered and installed before OXF::start and
    // before the thread that runs the manager. The spy subscribes only after the manager's log
    // line shows that its thread is at work.
    void SetUp() override
    {
        CatalogControlTest::SetUp();
        SYM::CSystemMGR::create();
        busManager = new MSB::CMsgBusMGR;
        busManager->registerWithThreadMgr();
        MSBI::IMsgBusMGR::setInstance(busManager);
        OXF::start(true, 0);
        // systemEnded is set after runUntilTerminated has returned, so TearDown can poll for the
        // end of the thread instead of blocking in join.
        system = std::thread([this] {
            SYM::CSystemMGR::runUntilTerminated();
            systemEnded = true;
        });
        ASSERT_TRUE(lines.waitFor("SYM", "!!!!! No Modemaster set !!!!!"));
        spy = std::make_unique<SavingBusSpy>();
        spy->subscribe(5);
        locks = &makeOn<LockCount>(ui);
    }
    void TearDown() override
    {
        // The control goes first, while the bus and the system manager it talks to still run. The
        // spy follows, so that it can unsubscribe before termination is requested.
        endCatalogueAndControl();
        spy.reset();
        SYM::CSystemMGR::requestTermination();
        // Time moves only when the test steps it, so the wait keeps stepping while the manager
        // shuts down. Joining at once would stop that clock.
        EXPECT_TRUE(testing_support::eventually([&] {
            step(10);
            return systemEnded.load();
        }));
        if (system.joinable()) system.join();
        // The manager's runner has deleted it.
        busManager = nullptr;
        CatalogControlTest::TearDown();
    }
    // Until the bus has handed on the lines, and no more.
    ::testing::AssertionResult busSaw(const std::vector<std::string>& expected)
    {
        // The size ends the wait, then the whole list is compared, so order and number both count.
        // With {"allow 0"} expected, a spy that already holds "allow 0" and "allow 1" passes the
        // first test and fails the second.
        if (testing_support::eventually([&] { return spy->seen().size() >= expected.size(); }) && spy->seen() == expected) {
            return ::testing::AssertionSuccess();
        }
        std::string all;
        for (const std::string& line : spy->seen()) all += "\n  " + line;
        return ::testing::AssertionFailure() << "the bus saw:" << all;
    }
    LockSeeingBoxes& lockSeeingBoxes()
    {
        // Dereferences locks, so it may be called only after SetUp has made the LockCount.
        auto* factory = new LockSeeingBoxes(*locks);
        UICUtil::IUIWinMsgBox::IFactory::setInstance(factory);
        return *factory;
    }
    // The save dialog over the user's saved designs.
    void toSaveDialog()
    {
        // The first saveDesign only opens the dialog; a second one, sent by the tests from there,
        // starts the saving. A failed ASSERT leaves just this helper, which is why callers wrap it
        // in ASSERT_NO_FATAL_FAILURE.
        call([](Control& c) { c.saveDesign(); });
        ASSERT_TRUE(showing("MyDesign"));
        ASSERT_TRUE(reaches("saveDesign"));
    }

    MSB::CMsgBusMGR* busManager = nullptr;
    std::thread system;
    // Atomic because the system thread sets it while the test thread polls it.
    std::atomic<bool> systemEnded{false};
    std::unique_ptr<SavingBusSpy> spy;
    LockCount* locks = nullptr;
};

// Withholding the names keeps the chart in "saving", so the prohibition can be seen alone before
// the answer lets the writer finish.
TEST_F(CUICEbyControlStorageTest, WritingADesignForbidsRunModeChangesUntilTheWriterCame)
{
    startWithCatalogue();
    made[1]->setSpace(1e6, 2e6);
    ASSERT_NO_FATAL_FAILURE(toSaveDialog());
    // Switched on only after the dialog has its list, so the answer held back is the one the save
    // waits for.
    made[1]->withholdNames(true);
    call([](Control& c) { c.saveDesign(); });
    ASSERT_TRUE(reaches("saving"));
    EXPECT_TRUE(busSaw({"allow 0"}));
    made[1]->answerNames();
    EXPECT_TRUE(reaches("editDesign"));
    EXPECT_TRUE(busSaw({"allow 0", "allow 1"}));
    // The new design joins "Saved", which makes two. Settling inside the poll lets the list take
    // up the change.
    EXPECT_TRUE(testing_support::eventually([&] {
        settle();
        return listed().size() == 2;
    }));
}

TEST_F(CUICEbyControlStorageTest, WithoutAnAnswerTheSaveTimesOutAndAllowsRunModeChangesAgain)
{
    startWithCatalogue();
    made[1]->setSpace(1e6, 2e6);
    ASSERT_NO_FATAL_FAILURE(toSaveDialog());
    made[1]->withholdNames(true);
    call([](Control& c) { c.saveDesign(); });
    ASSERT_TRUE(reaches("saving"));
    // Ensures that the request is really waiting before time is stepped; the late answer below
    // then belongs to this save.
    ASSERT_TRUE(testing_support::eventually([&] { return made[1]->withheldCount() == 1; }));
    // Escape is not taken while saving: only the writer or the time-out ends this state.
    call([](Control& c) { c.escape(); });
    EXPECT_EQ(leaf(), "saving");
    // After 7999 steps the save still waits; the two that follow cross the limit.
    step(7999);
    EXPECT_EQ(leaf(), "saving");
    EXPECT_TRUE(busSaw({"allow 0"}));
    step(2);
    EXPECT_EQ(leaf(), "saveDesign");
    EXPECT_TRUE(lines.waitFor("UICEby", "Saving an Ebmroidery-Design timed out!"));
    EXPECT_TRUE(busSaw({"allow 0", "allow 1"}));
    // A name that comes late starts no second saving.
    made[1]->answerNames();
    settle();
    EXPECT_EQ(leaf(), "saveDesign");
    EXPECT_TRUE(busSaw({"allow 0", "allow 1"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Saved"}));
}

// Ten stitches need more than 2 * 10 = 20 units, so exactly 20 free is refused. The second row has
// plenty of space and is refused for its hundred saved designs alone.
TEST_F(CUICEbyControlStorageTest, ASaveWithoutRoomShowsTheFullStorageMessageAndWritesNothing)
{
    const struct {
        const char* name;
        int savedDesigns;  // listed on "MyDesign", "Saved" included
        double free;
    } cases[] = {
        {"ten stitches in twenty units", 1, 20},
        {"a hundred saved designs", 100, 1e9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at the number already listed: with "Saved" present, i runs from 1 to 99 and
        // brings the total to 100. The first row needs no entry added.
        for (int i = static_cast<int>(made[1]->tree().getChildCount()); i < c.savedDesigns; ++i) {
            catalog_testing::addEntry(made[1]->tree(), "d" + std::to_string(i), {catalog_testing::boolProperty(78, false)});
        }
        startWithCatalogue();
        made[1]->setSpace(c.free, 2e9);
        ASSERT_NO_FATAL_FAILURE(toSaveDialog());
        call([](Control& c) { c.saveDesign(); });
        EXPECT_TRUE(reaches("saveDesign"));
        // Saving is entered and left again at once: run-mode changes are allowed again.
        EXPECT_TRUE(busSaw({kStorageTestFullStorage, "allow 0", "allow 1"}));
        EXPECT_EQ(listed().size(), static_cast<std::size_t>(c.savedDesigns));
        endCatalogueAndControl();
        on([&] { combined->clear(); });
        // A new spy starts with an empty list. The old one would still hold this row's three
        // lines, and the exact comparison in the next row would fail.
        spy = std::make_unique<SavingBusSpy>();
        spy->subscribe(5);
    }
}

// Answer 1 refuses both questions, so the entry is still listed at the end. Kind 11 asks about
// overwriting and kind 7 about deleting; each is asked under one lock, and none is left
// afterwards.
TEST_F(CUICEbyControlStorageTest, OverwriteAndDeleteAskWhileTheSystemModeIsLocked)
{
    startWithCatalogue();
    made[1]->setSpace(1e6, 2e6);
    ASSERT_NO_FATAL_FAILURE(toSaveDialog());
    LockSeeingBoxes& asked = lockSeeingBoxes();
    asked.answer = 1;
    // Overwriting the listed entry, then deleting it.
    on([&] { catalog->setValue(0.0F); });
    EXPECT_TRUE(reaches("saveDesign"));
    call([](Control& c) { c.deleteDesign(); });
    ASSERT_EQ(leaf(), "deleteDesign");
    EXPECT_TRUE(showing("MyDesign"));
    on([&] { catalog->setValue(0.0F); });
    settle();
    EXPECT_EQ(asked.kinds, (std::vector<std::int32_t>{11, 7}));
    EXPECT_EQ(asked.locksWhileAsked, (std::vector<int>{1, 1}));
    EXPECT_EQ(locks->held.load(), 0);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Saved"}));
}

// The user's saved designs as a real folder below the data root.
class CUICEbyControlFolderTest : public catalog_control_testing::CatalogControlTest {
protected:
    void SetUp() override
    {
        CatalogControlTest::SetUp();
        folder = root / "EmbroideryUserDesigns" / "MyDesign";
        std::filesystem::create_directories(folder);
        testing_support::writeFile(folder / "a.dst", "A");
        testing_support::writeFile(folder / "b.dst", "B");
        // The fixture's in-memory device gives way to one over the real folder, so the list named
        // "MyDesign" now shows these files.
        devices->unregisterDevice(made[1]);
        saved = new SDDWin32::CWin32FsDevice("MyDesign", "EmbroideryUserDesigns/MyDesign", root, nullptr, deviceThread);
        // The test's own reference, given back in TearDown after the device is unregistered, so
        // the pointer stays valid up to that point.
        saved->addRef();
        devices->registerDevice(saved);
    }
    void TearDown() override
    {
        endCatalogueAndControl();
        devices->unregisterDevice(saved);
        saved->release();
        CatalogControlTest::TearDown();
    }
    // Maps each file name to its content, so a single comparison catches a missing, an added and a
    // changed file.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            all[entry.path().filename().string()] = testing_support::readFile(entry.path());
        }
        return all;
    }
    // Picks the entry in the list, as a tap does.
    void pick(const char* name)
    {
        on([&] { catalog->setValue(static_cast<float>(catalog->indexOfName(name))); });
        settle();
    }

    std::filesystem::path folder;
    SDDWin32::CWin32FsDevice* saved = nullptr;
};

// Only answer 0 confirms; 1 and 2 both leave the files alone. The confirmed deletion must stay the
// last row, because it removes the a.dst that the other rows pick.
TEST_F(CUICEbyControlFolderTest, OnlyAConfirmedQuestionChangesAFileAndOnlyThatOne)
{
    const struct {
        const char* name;
        bool overwrite;
        std::int32_t answer;
    } cases[] = {
        {"overwrite refused", true, 1},
        {"delete refused", false, 1},
        {"delete answered 2", false, 2},
        {"delete confirmed", false, 0},
    };
    const std::map<std::string, std::string> before{{"a.dst", "A"}, {"b.dst", "B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startWithCatalogue();
        call([](Control& control) { control.saveDesign(); });
        ASSERT_TRUE(showing("MyDesign"));
        ASSERT_TRUE(reaches("saveDesign"));
        // In the save dialog a pick means overwriting; the same pick means deleting once the
        // delete list is open.
        if (!c.overwrite) {
            call([](Control& control) { control.deleteDesign(); });
            ASSERT_EQ(leaf(), "deleteDesign");
        }
        ScriptedBoxes& asked = boxes();
        asked.answer = c.answer;
        pick("a.dst");
        EXPECT_EQ(asked.kinds, (std::vector<std::int32_t>{c.overwrite ? 11 : 7}));
        if (c.answer != 0) {
            EXPECT_EQ(files(), before);
        } else {
            // Polled, since the file may disappear only some time after the answer.
            EXPECT_TRUE(testing_support::eventually([&] { return files() == std::map<std::string, std::string>{{"b.dst", "B"}}; }));
        }
        endCatalogueAndControl();
        on([&] { combined->clear(); });
    }
}

TEST_F(CUICEbyControlFolderTest, AConfirmedOverwriteRewritesThatFileAlone)
{
    startWithCatalogue();
    call([](Control& c) { c.saveDesign(); });
    ASSERT_TRUE(showing("MyDesign"));
    ASSERT_TRUE(reaches("saveDesign"));
    ScriptedBoxes& asked = boxes();
    asked.answer = 0;
    pick("a.dst");
    EXPECT_TRUE(reaches("editDesign"));
    // The file held the single byte "A", so any other content shows that the design was written
    // over it. The two checks below rule out an additional file and a change to b.dst.
    EXPECT_TRUE(testing_support::eventually([&] { return files().at("a.dst") != "A"; }));
    EXPECT_EQ(files().size(), 2U);
    EXPECT_EQ(files().at("b.dst"), "B");
}

}  // namespace
