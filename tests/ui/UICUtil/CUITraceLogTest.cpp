// The trace log model: the rows of a snapshot, and "PC_CARD\log.txt" byte for byte (the
// parameter dump in catalogue order with its value texts, the level prefixes, CR LF), replaced
// whole by a shorter write; what it does without trace manager, factory or card folder.
#include "ui/UICI/UICITesting.h"

#include <filesystem>
#include <mutex>

#include "framework/TCSI/ITraceControlMgr.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "support/FakeTraceController.h"
#include "support/FileAccessTesting.h"
#include "ui/UICUtil/CUITraceLog.h"
#include "ui/UIF/IUIFTextProvider.h"

using namespace uici_testing;
using TCS::CTraceRecord;
using UICUtil::CUITraceLog;

namespace {

// A trace controller whose snapshot hands over the records the test set.
class SnapshotController : public testing_support::FakeTraceController {
public:
    // Appends the held records and leaves them in place, so each later snapshot delivers the same
    // records again until hold() replaces them. The counter lets a test prove that a write took no
    // snapshot of its own.
    void logSnapshot(std::vector<CTraceRecord>& records) override
    {
        std::lock_guard lock(mutex);
        ++snapshots;
        records.insert(records.end(), held.begin(), held.end());
    }
    std::mutex mutex;
    std::vector<CTraceRecord> held;
    int snapshots = 0;
};

// Hands out the controller it was given without owning it; the fixture keeps both alive.
class SnapshotManager : public TCSI::ITraceControlMgr {
public:
    explicit SnapshotManager(TCSI::ITraceController* controller) : m_controller(controller) {}
    TCSI::ITraceController* getTraceController() override { return m_controller; }

private:
    TCSI::ITraceController* m_controller;
};

// Counts change notifications. It lives on the stack of the test that attaches it, so it has to be
// detached before that test ends.
struct Counter : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

class TraceLogTest : public UIFrameTest {
protected:
    // The card folder is created first because a write does not create it, and the manager is
    // installed before the log exists, so that even its creation finds one.
    void SetUp() override
    {
        UIFrameTest::SetUp();
        std::filesystem::create_directories(root / "PC_CARD");
        TCSI::setTraceControlMgr(&manager);
        ui.run([&] {
            log = new CUITraceLog;
            EXPECT_TRUE(log->create());
        });
    }
    void TearDown() override
    {
        // The log ends on the UI thread while the manager is still installed; the pointer must not
        // be used after this.
        ui.run([&] { log->terminate(); });
        // The manager is a member of the fixture, so the global pointer has to be cleared before
        // the fixture is destroyed.
        TCSI::setTraceControlMgr(nullptr);
        UIFrameTest::TearDown();
    }
    // Replaces what the next snapshot will deliver. Rows already in the log do not change until it
    // takes that snapshot.
    void hold(std::vector<CTraceRecord> records)
    {
        std::lock_guard lock(controller.mutex);
        controller.held = std::move(records);
    }
    std::string file() { return testing_support::readFile(root / "PC_CARD" / "log.txt"); }

    // Declared before the manager, which keeps its address, and therefore destroyed after it.
    SnapshotController controller;
    SnapshotManager manager{&controller};
    CUITraceLog* log = nullptr;
};

// The two fixed names come back in front of the text: record(2, "only") is written as "!!Error:
// UICUtil/WinThread>only".
CTraceRecord record(std::int32_t level, const char* text)
{
    return CTraceRecord("UICUtil", "WinThread", level, 0, text);
}

}  // namespace

TEST_F(TraceLogTest, TheFileHoldsTheParameterDumpAndTheRecordsAndAShorterWriteLeavesNoTail)
{
    const std::string longText(100, 'w');
    // The six names alone have 64 characters, so their text form passes the 60 characters at which
    // the dump cuts a value.
    const std::vector<std::string> needles = {"universal 70", "universal 80", "universal 90", "jeans 100", "jeans 110", "leather 90"};
    // The parameters are announced in a different order from the one expected in the dump, so a
    // dump in order of arrival would fail.
    announce(307, new CVariant(std::int32_t(800)));
    announce(14, new CVariant(2.5f));
    announce(84, new CVariant(true));
    announce(259, new CVariant(longText));
    announce(212, new CVariant(needles));
    std::string vectorText;
    const CVariant needleValue(needles);
    CVariant::toString(&needleValue, vectorText);
    // With a shorter text, substr(0, 60) would return all of it and the cut would go unchecked.
    ASSERT_GT(vectorText.size(), 60u);
    // Levels 1 to 3 each have a prefix of their own, while 4 and 7 both come out as "Info:". Each
    // prefix is padded to ten characters, so the names line up.
    hold({record(1, "fatal"), record(2, "error"), record(3, "warning"), record(4, "info"), record(7, "seven")});
    // No snapshot was taken before, so the write finds an empty list and fetches the five records
    // itself.
    ui.run([&] { log->getActionWriteSnapshotToUSBStick()->execute(0.0f); });
    const std::string dump = "*** Params Begin ***\r\n"
                             "QEL_AUDIO_OUTPUT_IS_ON: true\r\n"
                             "QEL_NEEDLE_TYPES: " + vectorText.substr(0, 60) + "\r\n"
                             "QEL_WELCOME_TEXT: " + longText.substr(0, 60) + "\r\n"
                             "SEW_SPEED_LIMIT: 800\r\n"
                             "SEW_THREAD_TENSION: 2.50\r\n"
                             "*** Params End ***\r\n";
    EXPECT_EQ(file(), dump + "!!Fatal:  UICUtil/WinThread>fatal\r\n"
                             "!!Error:  UICUtil/WinThread>error\r\n"
                             "!Warning: UICUtil/WinThread>warning\r\n"
                             "Info:     UICUtil/WinThread>info\r\n"
                             "Info:     UICUtil/WinThread>seven\r\n");

    hold({record(2, "only")});
    announce(84, new CVariant(false));
    ui.run([&] {
        // The list still holds the five records of the first write, and a write alone would put
        // them out again; the new record needs an explicit snapshot.
        log->getActionDoSnapshot()->execute(0.0f);
        log->writeSnapshot();
    });
    std::string shorter = dump;
    // Only the audio line contains "true". The value grows by one character, but four record lines
    // fewer still make the whole file shorter than the first.
    shorter.replace(shorter.find("true"), 4, "false");
    // Comparing the whole file also catches any remainder of the longer first write behind the new
    // end.
    EXPECT_EQ(file(), shorter + "!!Error:  UICUtil/WinThread>only\r\n");
}

TEST_F(TraceLogTest, AWriteSnapshotsOnlyAnEmptyListAndWritesTheValuesOfTheMoment)
{
    announce(307, new CVariant(std::int32_t(800)));
    hold({record(3, "first")});
    ui.run([&] { log->writeSnapshot(); });
    // The second write finds "first" in the list and keeps it, so "second" never reaches the file.
    // The parameter is read anew at each write, which is why 900 replaces 800.
    hold({record(3, "second")});
    announce(307, new CVariant(std::int32_t(900)));
    ui.run([&] { log->writeSnapshot(); });
    EXPECT_EQ(controller.snapshots, 1);
    EXPECT_EQ(file(), "*** Params Begin ***\r\nSEW_SPEED_LIMIT: 900\r\n*** Params End ***\r\n!Warning: UICUtil/WinThread>first\r\n");
}

TEST_F(TraceLogTest, TheRowsOfASnapshot)
{
    Counter counter;
    ui.run([&] {
        log->attach(&counter);
        // The maximum is the number of rows minus one, so an empty log gives -1 and four records
        // give 3.
        EXPECT_EQ(log->getMax(), -1.0f);
        EXPECT_EQ(log->getValue(), -1.0f);
        EXPECT_EQ(log->getItemModel(0.0f), nullptr);
    });
    hold({record(1, "a"), record(2, "b"), record(3, "c"), record(4, "d")});
    ui.run([&] { log->doSnapshot(); });
    // One notification covers the whole snapshot, not one for each of the four records.
    EXPECT_EQ(counter.count, 1);
    struct Case {
        float value;
        const char* text;  // null: no entry
        bool active, selected;
    };
    // The value is cut towards zero to get the row: -0.5 gives row 0 and 1.9 gives row 1, while -1
    // and 4 lie outside. Levels 1 and 2 show as active, level 3 as selected, level 4 as neither.
    const Case cases[] = {{-1.0f, nullptr, false, false}, {-0.5f, "a", true, false}, {1.9f, "b", true, false},
                          {2.0f, "c", false, true},       {3.0f, "d", false, false}, {4.0f, nullptr, false, false}};
    ui.run([&] {
        EXPECT_EQ(log->getMin(), 0.0f);
        EXPECT_EQ(log->getMax(), 3.0f);
        // After a snapshot the current value stands on the last row.
        EXPECT_EQ(log->getValue(), 3.0f);
        for (const Case& c : cases) {
            MMU::CRcPtr<UIF::CUIFPresentationModel> entry(log->getItemModel(c.value));
            ASSERT_EQ(entry.isNull(), c.text == nullptr) << c.value;
            if (entry.isNull()) continue;
            EXPECT_EQ(std::string(entry->getValueTextProvider()->getText()), std::string("UICUtil/WinThread>") + c.text);
            EXPECT_EQ(entry->isActive(), c.active) << c.value;
            EXPECT_EQ(entry->isSelected(), c.selected) << c.value;
        }
        log->detach(&counter);
    });
}

TEST_F(TraceLogTest, WithoutTraceManagerFactoryOrCardFolder)
{
    announce(84, new CVariant(true));
    hold({record(2, "kept")});
    ui.run([&] { log->doSnapshot(); });
    // No factory, then no card folder: nothing is written and the entries stay.
    FSAI::IAbstractFactory::deleteInstance();
    ui.run([&] { log->writeSnapshot(); });
    // With a factory back in place, the missing folder is the only thing that can stop the next
    // write.
    FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(root));
    std::filesystem::remove_all(root / "PC_CARD");
    ui.run([&] { log->writeSnapshot(); });
    EXPECT_FALSE(std::filesystem::exists(root / "PC_CARD"));
    // A write that fails leaves the record "kept" in the list.
    EXPECT_EQ(log->getEntries().size(), 1u);
    // No trace manager: the dump only.
    std::filesystem::create_directories(root / "PC_CARD");
    TCSI::setTraceControlMgr(nullptr);
    ui.run([&] {
        // The record that survived both failed writes is gone after this, so the file ends with
        // the dump.
        log->doSnapshot();
        log->writeSnapshot();
    });
    EXPECT_EQ(file(), "*** Params Begin ***\r\nQEL_AUDIO_OUTPUT_IS_ON: true\r\n*** Params End ***\r\n");
    // Puts the manager back so that the log is terminated under the same conditions as in the
    // other tests.
    TCSI::setTraceControlMgr(&manager);
}
