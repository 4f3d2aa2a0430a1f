// The sewing history: capacity through the sewing control, most recent first, the file
// "sewhistory.bin" byte for byte, choosing an entry restores its settings once, and damaged
// files load what is sound.
#include "ui/UICSew/SewControlTesting.h"

#include <bit>
#include <cstring>
#include <filesystem>

#include "support/FileAccessTesting.h"
#include "support/TraceLineCollector.h"
#include "ui/UICSew/CUICSewModelHistory.h"
#include "ui/UICUtil/ParameterUITesting.h"
#include "ui/UIF/UIFTesting.h"

namespace {

using namespace sew_control_testing;
using UICSew::CUICSewModelHistory;

// The little-endian pieces of a history file, written by hand.
class FileBytes {
public:
    // The cast to unsigned keeps the two's complement bits, so put() can shift a negative number
    // without sign extension: -1 becomes FF FF FF FF.
    FileBytes& i32(std::int32_t v) { return put(std::uint32_t(v), 4); }
    FileBytes& i16(std::int16_t v) { return put(std::uint16_t(v), 2); }
    FileBytes& u16(std::uint16_t v) { return put(v, 2); }
    // The float goes in as its bit pattern, not converted to an integer: 4.0f is 0x40800000 and is
    // written as 00 00 80 40.
    FileBytes& f32(float v) { return put(std::bit_cast<std::uint32_t>(v), 4); }
    // A value record of a long.
    FileBytes& longValue(std::int16_t id, std::int32_t v) { return i16(id).u16(2).i32(v); }
    // Laid out like longValue() but with type tag 3: two bytes of id, two of tag and four of
    // value, eight bytes in all.
    FileBytes& floatValue(std::int16_t id, float v) { return i16(id).u16(3).f32(v); }
    // An entry with number and object id, and the thread tension as its one setting.
    FileBytes& entry(std::int32_t number, std::int32_t objectId, float tension)
    {
        // The 2 counts the value records that follow it, the later 1 counts the settings. An entry
        // therefore takes 4 + 8 + 8 + 4 + 8 = 32 bytes, and the case that cuts the file inside the
        // third entry relies on this order.
        return i32(2).longValue(43, number).longValue(45, objectId).i32(1).floatValue(14, tension);
    }
    // Adds the text without length or terminator, so that a test can announce a longer string than
    // the bytes that really follow.
    FileBytes& raw(const std::string& text)
    {
        bytes += text;
        return *this;
    }
    std::string bytes;

private:
    // Appends the n low bytes of v, lowest first, whatever the byte order of the host: 43 as four
    // bytes is 2B 00 00 00.
    FileBytes& put(std::uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i) bytes.push_back(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
};

// Eight bytes: the format version, 1, and then the number of entries. The count is not checked
// against what follows, which the tests of damaged files use.
std::string header(std::int32_t count)
{
    return FileBytes().i32(1).i32(count).bytes;
}

class SewHistoryTest : public SewControlTest {
protected:
    // The file factory is replaced before a test starts the control, so that the history reads and
    // writes in the temporary folder. The trace controller points at a member of this fixture.
    void SetUp() override
    {
        SewControlTest::SetUp();
        FSAI::IAbstractFactory::deleteInstance();
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder.path()));
        TCSI::setTraceController(&lines);
    }
    // The base class goes first, while the file factory and the trace collector are still in
    // place. The trace controller must be cleared here because the collector it points to is
    // destroyed with the fixture.
    void TearDown() override
    {
        SewControlTest::TearDown();
        TCSI::setTraceController(nullptr);
        FSAI::IAbstractFactory::deleteInstance();
    }
    // Puts patterns A to D into the catalog before the control starts, with numbers 1 to 4 in
    // parameter 43 and object ids 101 to 104 in parameter 45. So entries[1] is B, number 2, object
    // id 102.
    void startWithCapacity(std::int32_t capacity)
    {
        for (int i = 0; i < 4; ++i) {
            const std::string name(1, char('A' + i));
            entries.push_back(addEntry(device("Practical").tree(), name, {property(43, i + 1), property(45, 101 + i)}));
        }
        // A fatal failure only leaves the function it happens in. This check returns before the
        // control is used, and callers wrap this helper the same way to stop their test.
        ASSERT_NO_FATAL_FAILURE(startControl());
        ui.run([&] {
            control->setHistoryCapacity(capacity);
            history = control->getHistory();
        });
    }
    // The machine's thread tension as a TEMP value.
    void tension(float value)
    {
        MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(14, new PARI::CVariant(1.0f)));
        parameter->setTempFloat(value);
        ui.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
        // The announcement has to be worked off before the next add(), which would otherwise
        // capture the previous tension.
        ui.flush();
    }
    // The index is that of the catalog entry, 0 to 3 for A to D, not a position in the history. It
    // is not range-checked.
    void add(int index)
    {
        ui.run([&] { history->addPattern(UICSew::CConstNodePtr(entries[std::size_t(index)])); });
    }
    // The object ids of the entries, most recent first.
    std::vector<std::int32_t> ids()
    {
        // The list is walked and copied on the UI thread in one go, so the test compares a
        // snapshot that later UI work cannot change.
        return value([&] {
            std::vector<std::int32_t> result;
            for (std::int32_t i = 0; i < history->getEntryCount(); ++i) result.push_back(history->getEntry(i)->getObjectId());
            return result;
        });
    }
    std::string file() { return testing_support::readFile(folder.path() / "sewhistory.bin"); }

    testing_support::TemporaryFolder folder{"sewhistory"};
    testing_support::TraceLineCollector lines;
    std::vector<PCC::CCatalogEntry*> entries;
    CUICSewModelHistory* history = nullptr;
};

TEST_F(SewHistoryTest, FourPatternsAtCapacityThreeLeaveTheLastThreeMostRecentFirstInTheFile)
{
    ASSERT_NO_FATAL_FAILURE(startWithCapacity(3));
    // The maximum is the highest index, not the count, so an empty history reports -1, and asking
    // for the item at -1 yields null.
    EXPECT_EQ(value([&] { return history->getMax(); }), -1.0f);
    EXPECT_EQ(value([&] { return history->getItemModel(-1.0f); }), nullptr);
    for (int i = 0; i < 4; ++i) {
        // Each pattern gets its own tension, so the value stored with an entry shows which add
        // captured it: A has 1, D has 4.
        tension(float(i + 1));
        add(i);
    }
    // The fourth add pushes out the oldest, 101. Three entries have the indices 0 to 2, which is
    // why item 3 below is null.
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{104, 103, 102}));
    EXPECT_EQ(value([&] { return history->getValue(); }), 0.0f);
    EXPECT_EQ(value([&] { return history->getItemModel(3.0f); }), nullptr);
    EXPECT_EQ(value([&] { return std::string(history->getEntry(0)->getValueTextProvider()->getText()); }), "4");
    const std::string expected =
        header(3) + FileBytes().entry(4, 104, 4.0f).entry(3, 103, 3.0f).entry(2, 102, 2.0f).bytes;
    EXPECT_EQ(file(), expected);

    // B again: to the front, its settings captured anew.
    tension(7.5f);
    // B is already in the list at the last place. It moves to the front instead of appearing
    // twice, so the count stays 3 and nobody is pushed out.
    add(1);
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{102, 104, 103}));
    EXPECT_EQ(file(), header(3) + FileBytes().entry(2, 102, 7.5f).entry(4, 104, 4.0f).entry(3, 103, 3.0f).bytes);

    // The most recent again: captured and written, but no notification and the selection stays.
    // (Choosing entry 1 loads its pattern later, which notifies: only the add itself is watched.)
    uif_testing::Observer observer;
    ui.run([&] {
        history->setValue(1.0f);
        history->attach(&observer);
    });
    tension(8.0f);
    // Both readings of the counter and the add share one run on the UI thread, so no queued
    // notification can slip in between them.
    ui.run([&] {
        const int before = observer.calls;
        history->addPattern(UICSew::CConstNodePtr(entries[1]));
        EXPECT_EQ(observer.calls, before);
    });
    EXPECT_EQ(value([&] { return history->getValue(); }), 1.0f);
    // Only B's tension differs from the file before, 8.0 for 7.5; the order is the same.
    EXPECT_EQ(file(), header(3) + FileBytes().entry(2, 102, 8.0f).entry(4, 104, 4.0f).entry(3, 103, 3.0f).bytes);
    // The observer is a local variable and must be detached before it goes out of scope, since the
    // history lives on.
    ui.run([&] { history->detach(&observer); });
}

TEST_F(SewHistoryTest, OnlyTheUsersChangesAreCapturedAndThePatternFamilyIndexWhenever)
{
    ASSERT_NO_FATAL_FAILURE(startWithCapacity(3));
    // Three announcements, one expected capture: 14 has no more than its default, 215 has a user
    // value of 1.2 and is still left out, and 203 is taken with only a default.
    announce(14, new PARI::CVariant(2.0f));  // DEFAULT only
    announce(203, new PARI::CVariant(std::int32_t(1)));
    MMU::CRcPtr<PARI::CParameter> scale(new PARI::CParameter(215, new PARI::CVariant(1.0f)));
    scale->setUserFloat(1.2f);
    ui.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(scale); });
    ui.flush();
    add(0);
    const std::vector<std::int32_t> captured = value([&] {
        std::vector<std::int32_t> result;
        PARI::IParameterSet::CIterator it;
        PARI::CRwParamSet& values = history->getEntry(0)->getHistoryValues();
        // next() moves the iterator on and returns a null pointer after the last value, which ends
        // the loop.
        for (auto p = values.next(it); !p.isNull(); p = values.next(it)) result.push_back(p->getId());
        return result;
    });
    EXPECT_EQ(captured, std::vector<std::int32_t>{203});
}

TEST_F(SewHistoryTest, ChoosingEntryTwoSelectsItsPatternAndRestoresItsSettingsOnce)
{
    ASSERT_NO_FATAL_FAILURE(startWithCapacity(3));
    for (int i = 0; i < 4; ++i) {
        tension(float(i + 1));
        add(i);
    }
    ASSERT_EQ(ids(), (std::vector<std::int32_t>{104, 103, 102}));
    // Cleared so that the bus check below sees only what choosing the entry causes.
    spy->clear();
    auto& requests = makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{14});
    // Index 2 is the third entry, B with object id 102, captured at tension 2.0. That is the value
    // the change request must carry.
    ui.run([&] { history->setValue(2.0f); });
    ASSERT_TRUE(busSaw({"24 stitches of B"}));
    // The settings come back after the pattern has loaded, so the test polls for the end of the
    // restore before it reads the requests.
    EXPECT_TRUE(eventually([&] { return value([&] { return history->isRestoreDone(); }); }));
    ui.flush();
    EXPECT_EQ(requests.take(), std::vector<std::string>{"change 14=2.00000000e+00 "});
    EXPECT_EQ(value([&] { return history->getValue(); }), 2.0f) << "located before the load";

    // Loaded again from the stitch list: nothing is restored.
    spy->clear();
    // C is loaded in between so that touching B really loads it again.
    touch(control->getCatalog(), "C");
    ASSERT_TRUE(busSaw({"24 stitches of C"}));
    touch(control->getCatalog(), "B");
    ASSERT_TRUE(busSaw({"24 stitches of C", "24 stitches of B"}));
    // That nothing happens cannot be waited for. Ten flushes give a late restore the chance to
    // show up as a request.
    for (int i = 0; i < 10; ++i) ui.flush();
    EXPECT_EQ(requests.take(), std::vector<std::string>{});
}

TEST_F(SewHistoryTest, TheDriveStoppingAfterANewPatternAddsItAndTheFilterMarksEntries)
{
    ASSERT_NO_FATAL_FAILURE(startWithCapacity(3));
    // The category's first pattern is loaded with it.
    ui.run([&] { control->activateStitchCategory(1, false); });
    ASSERT_TRUE(busSaw({"24 stitches of A"}));
    // The drive state is sent only after the load has been seen, because stopping adds the pattern
    // that was newly loaded.
    ASSERT_TRUE(eventually([&] { return loads->loads() == std::vector<std::string>{"stitches of A"}; }));
    ui.run([&] { MSGI::TMsgSender<UMSI::CMsgUMSDriveState>().send(std::int32_t(0)); });
    EXPECT_TRUE(eventually([&] { return ids() == std::vector<std::int32_t>{101}; }));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "sewhistory.bin"));

    ui.run([&] {
        // The entry holds false for 116 and the filter asks for true, so it does not match. A
        // filter parameter without a value excludes nothing, and the entry matches again.
        history->getEntry(0)->getEntryValues().addParameter(new PARI::CParameter(116, new PARI::CVariant(false)));
        control->setPatternFilter(boolProperty(116, true));
        EXPECT_FALSE(history->getEntry(0)->matchesFilter());
        control->setPatternFilter(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(116)));
        EXPECT_TRUE(history->getEntry(0)->matchesFilter());
    });
}

TEST_F(SewHistoryTest, AtCapacityZeroTheFileIsNeverTouched)
{
    // The file exists before the control starts, so both a read and a write would show: a read as
    // an entry, a write as changed bytes.
    testing_support::writeFile(folder.path() / "sewhistory.bin", header(1) + FileBytes().entry(1, 101, 1.0f).bytes);
    ASSERT_NO_FATAL_FAILURE(startWithCapacity(0));
    add(0);
    EXPECT_EQ(value([&] { return history->getMax(); }), -1.0f);
    EXPECT_EQ(file(), header(1) + FileBytes().entry(1, 101, 1.0f).bytes);
}

TEST_F(SewHistoryTest, DamagedFilesLoadWhatIsSoundAndNoMore)
{
    std::string ten = header(10);
    for (int i = 0; i < 10; ++i) ten += FileBytes().entry(i + 1, 101 + i, 1.0f).bytes;
    // Three entries take 8 + 3 * 32 = 104 bytes. Cutting six leaves the third entry's number and
    // object id whole and ends inside its tension record, so 103 is still expected. Cutting to six
    // bytes ends inside the count.
    const std::string three = header(3) + FileBytes().entry(1, 101, 1.0f).entry(2, 102, 2.0f).entry(3, 103, 3.0f).bytes;
    // An expected id of 0 is an entry that was begun but got no object id before reading stopped.
    // Entries after the damage are not read: with the negative value count, 102 does not appear.
    // The two huge cases announce 65535 bytes where three follow.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::int32_t> ids;
    } cases[] = {
        {"version 2", FileBytes().i32(2).i32(1).bytes + FileBytes().entry(1, 101, 1.0f).bytes, {}},
        {"ten at capacity four", ten, {101, 102, 103, 104}},
        {"cut in the third entry", three.substr(0, three.size() - 6), {101, 102, 103}},
        {"cut in the count", three.substr(0, 6), {}},
        {"empty", "", {}},
        {"negative count", header(-1) + FileBytes().entry(1, 101, 1.0f).bytes, {}},
        {"negative value count", header(2) + FileBytes().i32(-5).bytes + FileBytes().entry(2, 102, 2.0f).bytes, {0}},
        {"unknown id", header(2) + FileBytes().entry(1, 101, 1.0f).bytes + FileBytes().i32(1).longValue(9999, 1).i32(0).bytes, {101, 0}},
        {"huge string", header(1) + FileBytes().i32(1).i16(43).u16(4).u16(0xFFFF).raw("abc").bytes, {0}},
        {"huge byte array", header(1) + FileBytes().i32(1).i16(44).u16(8).u16(0xFFFF).raw("bmp").bytes, {0}},
        {"unknown type", header(1) + FileBytes().i32(1).i16(43).u16(77).i32(5).bytes, {0}},
    };
    ASSERT_NO_FATAL_FAILURE(startWithCapacity(4));
    for (const auto& c : cases) {
        testing_support::writeFile(folder.path() / "sewhistory.bin", c.bytes);
        std::vector<std::int32_t> read;
        ui.run([&] {
            // Each case needs a new model, since the control's own history has a state of its own.
            // The capacity is set before anything is asked of it, because it limits how many
            // entries are taken from the file: four of the ten.
            MMU::CRcPtr<CUICSewModelHistory> fresh(new CUICSewModelHistory(control->historySelection()));
            fresh->setCapacity(4);
            fresh->getMax();
            for (std::int32_t i = 0; i < fresh->getEntryCount(); ++i) read.push_back(fresh->getEntry(i)->getObjectId());
        });
        EXPECT_EQ(read, c.ids) << c.what;
    }
    // This trace comes from the case with id 9999. The collector keeps lines, so it can be checked
    // after the loop.
    EXPECT_TRUE(lines.waitFor("UICSew", "No valid ParamId: 9999. Stop!"));
}

TEST_F(SewHistoryTest, AFailedWriteKeepsTheOldFile)
{
    ASSERT_NO_FATAL_FAILURE(startWithCapacity(3));
    tension(1.0f);
    add(0);
    const std::string before = file();
    // Without this check the comparison below would also hold between two empty strings.
    ASSERT_FALSE(before.empty());
    {
        // The shortage lasts until the end of this block, so the file is read again under normal
        // conditions.
        testing_support::NoRoomForFiles full;
        add(1);
    }
    EXPECT_EQ(file(), before);
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{102, 101})) << "the list goes on";
    EXPECT_TRUE(lines.waitFor("UICSew", "CUICSewModelHistory: sewhistory.bin not written"));
}

}  // namespace
