/*
 * Tests how objects get into the archive UserSettings.oba and back: a load looks for a stored
 * record first and falls back to the shipped import file. Stores run in the background and answer
 * through a callback, so many tests wait on a CAccessSynch and then read the archive again with a
 * fresh handler or straight from disk. Others damage the file by hand and check what is still
 * loaded, what is reported and what is kept aside. The last ones hold the persistence thread or
 * the closing of the file to fix the order of events.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "platform/Thread.h"

#include "PersistenceTesting.h"
#include "persistence/PLA/CObjectArchive.h"
#include "persistence/PLA/CStorageHandler.h"
#include "framework/UTIL/CCompletion.h"
#include "persistence/PLAI/CAccessSynch.h"
#include "support/HandlerGate.h"
#include "support/RecordingFileAccess.h"

using namespace persistence_testing;
using namespace std::chrono_literals;
using testing_support::captureStdout;

namespace {

// The file access of the data root, whose writers of the archive hold in their close, where
// the new file is synced and put in place, while the gate is blocked.
class SlowSyncFiles : public testing_support::RecordingFileAccess, public HandlerGate {
public:
    using RecordingFileAccess::RecordingFileAccess;
    // Valid only while a SlowSyncFiles is installed as the factory instance, since the result of
    // the cast is not checked.
    static SlowSyncFiles& installed() { return *dynamic_cast<SlowSyncFiles*>(FSAI::IAbstractFactory::getInstance()); }

    using RecordingFileAccess::openWriter;
    FSAI::IWriter* openWriter(std::int32_t mode, const std::string& path, bool create) override
    {
        FSAI::IWriter* inner = RecordingFileAccess::openWriter(mode, path, create);
        // Files other than the archive get their plain writer, so blocking the gate holds up
        // nothing but stores.
        if (path != PLA::CObjectArchive::kFileName) return inner;
        return new HeldWriter(inner, *this);
    }

private:
    void hold()
    {
        // The gate's mutex must be locked by the caller of holdIfBlocked(), which gets the lock
        // handed in.
        std::unique_lock lock(m_mutex);
        holdIfBlocked(lock);
    }

    class HeldWriter : public FSAI::IWriter {
    public:
        // Passes each call on to the inner writer, which it owns; only close() stops at the gate
        // first.
        HeldWriter(FSAI::IWriter* inner, SlowSyncFiles& files) : m_inner(inner), m_files(files) {}
        std::int32_t getPosition() override { return m_inner->getPosition(); }
        bool isGood() const override { return m_inner->isGood(); }
        bool seek(std::int32_t offset, std::int32_t origin) override { return m_inner->seek(offset, origin); }
        std::int32_t write(const void* data, std::int32_t count) override { return m_inner->write(data, count); }
        void discard() override { m_inner->discard(); }
        bool close() override
        {
            // Waits before the inner close, so while the gate is blocked the new file is not yet
            // in place and the store cannot be finished.
            m_files.hold();
            return m_inner->close();
        }

    private:
        std::unique_ptr<FSAI::IWriter> m_inner;
        SlowSyncFiles& m_files;
    };
};

// The answers of stores in the order they came, each with whether it came on the
// persistence thread.
struct CAnswers : PLAI::IReceiveDataCB {
    // Must be set before the first store is asked for, as onStatus() uses it without a check.
    const PLA::CStorageHandler* handler = nullptr;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<std::int32_t, bool>> answers;
    void onResult(bool) override {}
    void onStatus(std::int32_t status) override
    {
        {
            // Answers come on another thread than the one that waits, so the list is changed under
            // the lock.
            std::lock_guard guard(lock);
            answers.emplace_back(status, handler->isOnOwnThread());
        }
        changed.notify_all();
    }
    // Waits for at least count answers and gives false after 10 seconds, so a lost answer fails
    // the test instead of hanging it.
    bool await(std::size_t count)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 10s, [&] { return answers.size() >= count; });
    }
};

class CStorageHandlerTest : public PersistenceTest {
protected:
    // Stores and waits for the status. The synch is a local that the handler answers to, so the
    // function must not return before wait() does.
    std::int32_t store(PLA::CStorageHandler& handler, SERI::IComplexType& object)
    {
        PLAI::CAccessSynch synch;
        handler.storeObject(object, &synch);
        return synch.wait();
    }
    // Reads the archive anew from disk, so checks made on it see what was really written and not
    // what a handler has in memory.
    PLA::CObjectArchive archive()
    {
        PLA::CObjectArchive stored;
        EXPECT_TRUE(stored.load());
        return stored;
    }
};

}  // namespace

// Nothing is stored yet, so the values come from the import file, which is named after the class
// and the id, as in TestCfg2.xml for id 2.
TEST_F(CStorageHandlerTest, LoadsTheImportFileById)
{
    PLA::CStorageHandler handler(thread);
    CTestCfg cfg(1);
    ASSERT_TRUE(handler.loadObject(cfg));
    EXPECT_EQ(cfg.speed, 250);
    EXPECT_EQ(cfg.label, "import");
    EXPECT_EQ(cfg.id, 1);
}

TEST_F(CStorageHandlerTest, MissingIdOrClassGivesFalseAndTheTrace)
{
    PLA::CStorageHandler handler(thread);
    // Inherits everything from CTestCfg but its name, which the class catalogue does not hold; the
    // failure is then due to the name alone.
    struct CFoo : CTestCfg {
        const char* getName() const override { return "Foo"; }
    };
    CTestCfg missing(2);
    CFoo foo;
    bool loaded[2] = {true, true};
    const std::string out = captureStdout([&] {
        loaded[0] = handler.loadObject(missing);
        loaded[1] = handler.loadObject(foo);
    });
    EXPECT_FALSE(loaded[0]);
    EXPECT_FALSE(loaded[1]);
    EXPECT_NE(out.find("doLoadObject: PLA class TestCfg could not be selected: it is not stored in UserSettings.oba and "
                       "its import file TestCfg2.xml is missing"),
              std::string::npos)
        << "the line names the file to blame\n" << out;
    EXPECT_NE(out.find("doLoadObject: PLA class Foo could not be selected"), std::string::npos) << out;
    // A load that fails leaves the object as it was constructed.
    EXPECT_EQ(missing.speed, -1);
    EXPECT_EQ(foo.label, "constructed");
}

TEST_F(CStorageHandlerTest, MissingArchiveIsCreatedEmpty)
{
    PLA::CStorageHandler handler(thread);
    // An archive without records consists of its eight magic bytes.
    EXPECT_EQ(testing_support::readFile(root / "UserSettings.oba"), "PLAOBA01");
}

// The first handler is gone before the second one loads, so 999 must come from the file; the
// import file for the same id still says 250.
TEST_F(CStorageHandlerTest, AStoreWinsOverTheImportFileForAFreshHandler)
{
    {
        PLA::CStorageHandler handler(thread);
        CTestCfg cfg(1);
        cfg.speed = 999;
        cfg.label = "stored";
        EXPECT_EQ(store(handler, cfg), PLAI::IReceiveDataCB::kStatusDone);
    }
    PLA::CStorageHandler fresh(thread);
    CTestCfg cfg(1);
    ASSERT_TRUE(fresh.loadObject(cfg));
    EXPECT_EQ(cfg.speed, 999);
    EXPECT_EQ(cfg.label, "stored");
    CTestCfg other(1);
    ASSERT_TRUE(fresh.loadObject(other));
    EXPECT_EQ(other.speed, 999);
}

TEST_F(CStorageHandlerTest, StoreOfAClassNotInTheCatalogueFails)
{
    PLA::CStorageHandler handler(thread);
    struct CFoo : CTestCfg {
        const char* getName() const override { return "Foo"; }
    } foo;
    // Starts at 0 so that a status nobody set is not taken for the expected one.
    std::int32_t status = 0;
    const std::string out = captureStdout([&] { status = store(handler, foo); });
    EXPECT_EQ(status, PLAI::IReceiveDataCB::kStatusFailed);
    EXPECT_NE(out.find("doStoreObject: class Foo failed"), std::string::npos) << out;
    // The refused store must not leave a record behind either.
    EXPECT_TRUE(archive().getRecords().empty());
}

// The packer refers to a set that is an object of its own class in the catalogue. Storing the
// packer stores both as separate records and writes the id given to the set back into the object
// in memory.
TEST_F(CStorageHandlerTest, AReferredObjectIsStoredOnItsOwnAndReloadedWithIt)
{
    {
        PLA::CStorageHandler handler(thread);
        CTestPacker packer(3);
        packer.title = "USC";
        packer.set.values = {1, 2, 3};
        ASSERT_EQ(store(handler, packer), PLAI::IReceiveDataCB::kStatusDone);
        EXPECT_EQ(packer.set.id, 7);  // the class's next id
        // The reference has to follow the new id, because it is what the packer's record says
        // about the set.
        EXPECT_EQ(packer.reference.getReferencedId(), 7);
        const PLA::CObjectArchive stored = archive();
        EXPECT_TRUE(stored.contains("ParameterSet", 7));
        EXPECT_TRUE(stored.contains("TestPacker", 3));
        EXPECT_EQ(stored.getRecords().size(), 2u);

        // Stored again: the set keeps its id.
        packer.set.values = {4, 5};
        ASSERT_EQ(store(handler, packer), PLAI::IReceiveDataCB::kStatusDone);
        EXPECT_EQ(packer.set.id, 7);
        // The second store replaces both records instead of adding new ones, since the set already
        // had an id.
        EXPECT_EQ(archive().getRecords().size(), 2u);

        CTestPacker second(4);
        second.set.values = {9};
        ASSERT_EQ(store(handler, second), PLAI::IReceiveDataCB::kStatusDone);
        // 7 is taken by the first packer's set, so the next set gets 8.
        EXPECT_EQ(second.set.id, 8);
    }
    PLA::CStorageHandler fresh(thread);
    CTestPacker packer(3);
    ASSERT_TRUE(fresh.loadObject(packer));
    EXPECT_EQ(packer.title, "USC");
    EXPECT_EQ(packer.set.values, (std::vector<std::int32_t>{4, 5}));
    EXPECT_EQ(packer.set.id, 7);
    // The set is read into the member the packer already has, and the reference points at it, not
    // at a separate copy.
    EXPECT_EQ(packer.reference.getObject(), &packer.set);
}

TEST_F(CStorageHandlerTest, IdsGivenOutSkipThoseStoredOrShipped)
{
    // A store restored from a backup holds set 7 already, the catalogue says 7, and 8 is a
    // shipped default.
    testing_support::writeFile(root / "ParameterSet8.xml", xmlenv("<TestSet ID=\"8\" VERSION=\"0\">\r\n</TestSet>\r\n"));
    {
        PLA::CStorageHandler handler(thread);
        CTestPacker first(3);
        first.set.values = {1};
        ASSERT_EQ(store(handler, first), PLAI::IReceiveDataCB::kStatusDone);
    }
    // This handler begins with the catalogue's 7 again, finds it stored, finds 8 as an import
    // file, and so gives out 9.
    PLA::CStorageHandler fresh(thread);
    CTestPacker other(5);
    other.set.values = {2};
    ASSERT_EQ(store(fresh, other), PLAI::IReceiveDataCB::kStatusDone);
    EXPECT_EQ(other.set.id, 9);
    CTestPacker first(3);
    ASSERT_TRUE(fresh.loadObject(first));
    // Had 7 been given out twice, the second set would have replaced these values with 2.
    EXPECT_EQ(first.set.values, std::vector<std::int32_t>{1});
}

TEST_F(CStorageHandlerTest, ImportFilesResolveTheirReferencesThroughTheCatalogue)
{
    // The alias in the reference is the class name in the catalogue, not the XML element:
    // ParameterSet with id 2 leads to ParameterSet2.xml, whose element is called TestSet.
    testing_support::writeFile(
        root / "TestPacker3.xml",
        xmlenv("<TestPacker ID=\"3\" VERSION=\"0\">\r\n<Title>default</Title>\r\n"
               "<ParameterSetRef v=\"ParameterRef\">\r\n<Alias>ParameterSet</Alias>\r\n<ObjectId>2 </ObjectId>\r\n"
               "</ParameterSetRef>\r\n</TestPacker>\r\n"));
    testing_support::writeFile(root / "ParameterSet2.xml",
                               xmlenv("<TestSet ID=\"2\" VERSION=\"0\">\r\n<Values>\r\n<e>11 </e>\r\n<e>12 </e>\r\n"
                                      "</Values>\r\n</TestSet>\r\n"));
    PLA::CStorageHandler handler(thread);
    CTestPacker packer(3);
    ASSERT_TRUE(handler.loadObject(packer));
    EXPECT_EQ(packer.title, "default");
    EXPECT_EQ(packer.set.values, (std::vector<std::int32_t>{11, 12}));
    EXPECT_EQ(packer.set.id, 2);

    // A referred object that is not there fails the load.
    std::filesystem::remove(root / "ParameterSet2.xml");
    CTestPacker without(3);
    bool loaded = true;
    captureStdout([&] { loaded = handler.loadObject(without); });
    // The packer's own file is still there and readable, but a load with a missing part counts as
    // failed as a whole.
    EXPECT_FALSE(loaded);
}

// Three threads load while the persistence thread serves a store and loads from inside its answer.
// Loads that waited for each other or for the thread they run on would not finish within the time
// allowed.
TEST_F(CStorageHandlerTest, LoadsFromThreeThreadsAndThePersistenceThreadFinish)
{
    PLA::CStorageHandler handler(thread);
    auto loads = [&](int count) {
        int good = 0;
        for (int i = 0; i < count; ++i) {
            CTestCfg cfg(1);
            // Counts only loads with the right contents, so a half-read object shows up as a
            // number below 50.
            if (handler.loadObject(cfg) && cfg.speed == 250) ++good;
        }
        return good;
    };
    // A load made on the persistence thread, from inside a store's answer.
    struct CLoadOnAnswer : PLAI::IReceiveDataCB {
        PLA::CStorageHandler* handler = nullptr;
        std::promise<bool> loaded;
        void onResult(bool) override {}
        void onStatus(std::int32_t) override
        {
            CTestCfg cfg(1);
            // Checks the thread as well: the load proves its point only if it is made on the
            // persistence thread.
            loaded.set_value(handler->isOnOwnThread() && handler->loadObject(cfg) && cfg.speed == 250);
        }
    } onAnswer;
    onAnswer.handler = &handler;
    std::future<bool> own = onAnswer.loaded.get_future();
    CTestPacker packer(3);

    std::vector<std::future<int>> others;
    for (int t = 0; t < 3; ++t) others.push_back(std::async(std::launch::async, loads, 50));
    // Sent while the three threads are loading, so the store and the loads compete for the same
    // archive.
    handler.storeObject(packer, &onAnswer);
    for (auto& other : others) {
        ASSERT_EQ(other.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(other.get(), 50);
    }
    ASSERT_EQ(own.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(own.get());
}

TEST_F(CStorageHandlerTest, PatchMovesStoredIds)
{
    PLA::CStorageHandler handler(thread);
    CTestCfg three(3);
    three.speed = 3;
    CTestCfg five(5);
    five.speed = 5;
    ASSERT_EQ(store(handler, three), PLAI::IReceiveDataCB::kStatusDone);
    ASSERT_EQ(store(handler, five), PLAI::IReceiveDataCB::kStatusDone);

    PLAI::CAccessSynch patched;
    // The second pair uses the id that the first one frees: 3 goes to 7, then 5 goes to 3. Were 5
    // moved first, it would meet the object that still has id 3.
    handler.patchObjectIds("PropertyStream", {{3, 7}, {5, 3}}, &patched);
    EXPECT_EQ(patched.wait(), PLAI::IReceiveDataCB::kStatusDone);
    CTestCfg seven(7);
    ASSERT_TRUE(handler.loadObject(seven));
    EXPECT_EQ(seven.speed, 3);
    CTestCfg nowThree(3);
    ASSERT_TRUE(handler.loadObject(nowThree));
    EXPECT_EQ(nowThree.speed, 5);
    EXPECT_FALSE(archive().contains("TestCfg", 5));

    PLAI::CAccessSynch unknown;
    captureStdout([&] {
        handler.patchObjectIds("Personal", {{1, 2}}, &unknown);
        // Waits inside the capture, so the trace of the refused request is caught as well; the
        // wait below then gives the same status again.
        unknown.wait();
    });
    EXPECT_EQ(unknown.wait(), PLAI::IReceiveDataCB::kStatusFailed);
}

TEST_F(CStorageHandlerTest, DamagedArchiveFallsBackAndIsKeptBeforeTheNextStore)
{
    // Magic followed by bytes that make no record. The escape ends before the g, which is no
    // hexadecimal digit, so a single byte 7 stands in front of "garbage".
    testing_support::writeFile(root / "UserSettings.oba", "PLAOBA01\x07garbage");
    PLA::CStorageHandler handler(thread);
    CTestCfg cfg(1);
    bool loaded = false;
    const std::string out = captureStdout([&] { loaded = handler.loadObject(cfg); });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(cfg.speed, 250);
    // Byte 8 is the first one behind the magic, where the first record should begin.
    EXPECT_NE(out.find("UserSettings.oba is damaged at byte 8"), std::string::npos) << out;

    cfg.speed = 1;
    std::int32_t status = 0;
    captureStdout([&] { status = store(handler, cfg); });
    EXPECT_EQ(status, PLAI::IReceiveDataCB::kStatusDone);
    // The store had to write a new archive, and the damaged bytes are kept in a second file before
    // that happens.
    EXPECT_EQ(testing_support::readFile(root / "UserSettings.oba.damaged"), "PLAOBA01\x07garbage");
    EXPECT_TRUE(archive().contains("TestCfg", 1));
}

TEST_F(CStorageHandlerTest, ARecordThatFailsItsCheckCostsThatRecordOnly)
{
    {
        PLA::CStorageHandler handler(thread);
        for (std::uint16_t id : {1, 2, 3}) {
            CTestCfg cfg(id);
            cfg.speed = 10 * id;
            cfg.label = "stored " + std::to_string(id);
            ASSERT_EQ(store(handler, cfg), PLAI::IReceiveDataCB::kStatusDone);
        }
    }
    // One letter of the first record's label changes: the record still reads as an object.
    std::string bytes = testing_support::readFile(root / "UserSettings.oba");
    const std::size_t label = bytes.find("stored 1");
    ASSERT_NE(label, std::string::npos);
    // Turns the s into a capital S, so the length and the structure stay right and just the
    // record's check can tell.
    bytes[label] ^= 0x20;
    testing_support::writeFile(root / "UserSettings.oba", bytes);

    PLA::CStorageHandler handler(thread);
    CTestCfg first(1), second(2), third(3);
    bool loaded[3] = {};
    const std::string out = captureStdout([&] {
        loaded[0] = handler.loadObject(first);
        loaded[1] = handler.loadObject(second);
        loaded[2] = handler.loadObject(third);
    });
    EXPECT_TRUE(loaded[0] && loaded[1] && loaded[2]);
    EXPECT_EQ(first.label, "import");  // the shipped default, not the damaged record
    EXPECT_EQ(first.speed, 250);
    EXPECT_EQ(second.label, "stored 2");
    EXPECT_EQ(third.speed, 30);
    EXPECT_NE(out.find("Error/Default> CObjectArchive: UserSettings.oba: the record of class TestCfg, object id 1 "
                       "fails its check"),
              std::string::npos)
        << out;

    // The next store writes the archive without the bad record: 2 and 3 stay, 1 is gone, and the
    // file as it was found is kept beside it.
    second.speed = 21;
    captureStdout([&] { EXPECT_EQ(store(handler, second), PLAI::IReceiveDataCB::kStatusDone); });
    EXPECT_EQ(testing_support::readFile(root / "UserSettings.oba.damaged"), bytes);
    const PLA::CObjectArchive kept = archive();
    EXPECT_FALSE(kept.contains("TestCfg", 1));
    EXPECT_TRUE(kept.contains("TestCfg", 2));
    EXPECT_TRUE(kept.contains("TestCfg", 3));
}

// A stored object that does not read (a record it refers to failed its check) costs only
// itself: it falls back to its import file, and the file is named.
TEST_F(CStorageHandlerTest, AStoredObjectWhoseReferredRecordIsDamagedFallsBackToItsImportFile)
{
    testing_support::writeFile(
        root / "TestPacker3.xml",
        xmlenv("<TestPacker ID=\"3\" VERSION=\"0\">\r\n<Title>default</Title>\r\n"
               "<ParameterSetRef v=\"ParameterRef\">\r\n<Alias>ParameterSet</Alias>\r\n<ObjectId>2 </ObjectId>\r\n"
               "</ParameterSetRef>\r\n</TestPacker>\r\n"));
    testing_support::writeFile(root / "ParameterSet2.xml",
                               xmlenv("<TestSet ID=\"2\" VERSION=\"0\">\r\n<Values>\r\n<e>11 </e>\r\n</Values>\r\n"
                                      "</TestSet>\r\n"));
    {
        PLA::CStorageHandler handler(thread);
        CTestPacker packer(3);
        packer.title = "stored";
        // Four equal bytes, so the value can be searched for in the file whatever the byte order.
        packer.set.values = {0x5A5A5A5A};
        ASSERT_EQ(store(handler, packer), PLAI::IReceiveDataCB::kStatusDone);
    }
    std::string bytes = testing_support::readFile(root / "UserSettings.oba");
    const std::size_t value = bytes.find("\x5A\x5A\x5A\x5A");
    ASSERT_NE(value, std::string::npos);
    // The changed byte belongs to the set's record, id 7. The packer's own record stays intact and
    // fails only because it refers to that one.
    bytes[value] ^= 0x01;
    testing_support::writeFile(root / "UserSettings.oba", bytes);

    PLA::CStorageHandler handler(thread);
    CTestPacker packer(3);
    bool loaded = false;
    const std::string out = captureStdout([&] { loaded = handler.loadObject(packer); });
    EXPECT_TRUE(loaded) << out;
    EXPECT_EQ(packer.title, "default");
    // The fallback replaces the packer as a whole: its import file refers to set 2 and so brings
    // 11, not the stored set 7.
    EXPECT_EQ(packer.set.values, std::vector<std::int32_t>{11});
    EXPECT_NE(out.find("CObjectArchive: UserSettings.oba: the record of class ParameterSet, object id 7 fails its check"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("CStorageSession: UserSettings.oba: the stored TestPacker 3 does not read; its import file "
                       "TestPacker3.xml is used"),
              std::string::npos)
        << out;
}

// The archive is read for every request; its damage is said once, and again when it changed.
TEST_F(CStorageHandlerTest, TheDamageOfTheArchiveIsSaidOnceHoweverOftenItIsRead)
{
    PLA::CStorageHandler handler(thread);
    // Puts the bytes in place, loads three times and returns how often the message was printed.
    // The loads themselves succeed each time through the import file.
    const auto loadsSay = [&](const std::string& bytes, const std::string& what) {
        testing_support::writeFile(root / "UserSettings.oba", bytes);
        const std::string out = captureStdout([&] {
            for (int i = 0; i < 3; ++i) {
                CTestCfg cfg(1);
                EXPECT_TRUE(handler.loadObject(cfg));
            }
        });
        std::size_t said = 0;
        for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++said;
        return said;
    };
    EXPECT_EQ(loadsSay("", "CObjectArchive: UserSettings.oba is empty: no stored object is used"), 1u);
    EXPECT_EQ(loadsSay("PLAOBA01\x07garbage", "UserSettings.oba is damaged at byte 8"), 1u);
    // The same bytes written again count as the same damage, so nothing more is said. The last
    // case differs in one letter at equal length and is reported anew, so neither length nor
    // position decides it.
    EXPECT_EQ(loadsSay("PLAOBA01\x07garbage", "UserSettings.oba is damaged at byte 8"), 0u);
    EXPECT_EQ(loadsSay("PLAOBA01\x07garbagf", "UserSettings.oba is damaged at byte 8"), 1u);
}

// The record header's class name and id lie outside the body's checksum: a flipped byte there
// is found by the catalogue (a class it lacks) or by the body (which carries the id too).
TEST_F(CStorageHandlerTest, AFlippedByteInARecordsClassNameOrIdIsNamedWithItsByte)
{
    {
        PLA::CStorageHandler handler(thread);
        CTestCfg cfg(1);
        cfg.speed = 5;
        ASSERT_EQ(store(handler, cfg), PLAI::IReceiveDataCB::kStatusDone);
    }
    const std::string stored = testing_support::readFile(root / "UserSettings.oba");
    // Magic (8), u16 length (2), "TestCfg" (7), u16 id (its high byte at 18).
    const struct {
        std::size_t at;
        const char* said;
    } cases[] = {{10, "CStorageHandler: UserSettings.oba: the record at byte 8 is of the class UestCfg, object id 1, "
                      "which ClassCatalog.oba does not hold; nobody reads it"},
                 {18, "CObjectArchive: UserSettings.oba: the record of class TestCfg, object id 257 fails its check and is "
                      "not used (the record at byte 8)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::string bytes = stored;
        // At 10 the T becomes a U, which gives UestCfg. At 18 the high byte of the id goes from 0
        // to 1, which makes id 1 into 257.
        bytes[c.at] = static_cast<char>(bytes[c.at] ^ 0x01);
        testing_support::writeFile(root / "UserSettings.oba", bytes);
        // Made outside the capture, so the expected line must come from the load and not from the
        // constructor.
        PLA::CStorageHandler handler(thread);
        CTestCfg cfg(1);
        const std::string out = captureStdout([&] { EXPECT_TRUE(handler.loadObject(cfg)); });
        // The stored speed was 5; 250 shows that the load went to the import file.
        EXPECT_EQ(cfg.speed, 250);
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
    }
}

namespace {

// Holds the persistence thread in the answer of a store until it is released.
class CHoldingAnswer : public PLAI::IReceiveDataCB {
public:
    void onResult(bool) override {}
    void onStatus(std::int32_t) override
    {
        // Signals first and blocks afterwards, so a test that waited for held knows that the
        // persistence thread is stopped here. The test must signal release, or that thread stays
        // blocked.
        held.signal();
        release.wait();
    }
    UTIL::CCompletion held, release;
};

}  // namespace

TEST_F(CStorageHandlerTest, AnAsynchronousStoreStoresTheObjectAsItWasAtTheCall)
{
    PLA::CStorageHandler handler(thread);
    CTestCfg first(2);
    CHoldingAnswer holding;
    handler.storeObject(first, &holding);
    // From here the persistence thread is busy, so the two stores below are still waiting when
    // their objects are changed. Without this they might already be done and the test would prove
    // nothing.
    holding.held.wait();

    CTestCfg cfg(1);
    cfg.speed = 1;
    cfg.label = "at the call";
    CTestPacker packer(3);
    packer.set.id = 8;
    packer.set.values = {1, 2};
    PLAI::CAccessSynch stored[2];
    handler.storeObject(cfg, &stored[0]);
    handler.storeObject(packer, &stored[1]);
    // The caller may change or reuse the object as soon as storeObject() has returned; the archive
    // must hold speed 1 and not 2.
    cfg.speed = 2;
    cfg.label = "changed after the call";
    packer.set.values = {3};
    holding.release.signal();
    EXPECT_EQ(stored[0].wait(), PLAI::IReceiveDataCB::kStatusDone);
    EXPECT_EQ(stored[1].wait(), PLAI::IReceiveDataCB::kStatusDone);

    PLA::CStorageHandler fresh(thread);
    CTestCfg loaded(1);
    CTestPacker loadedPacker(3);
    ASSERT_TRUE(fresh.loadObject(loaded));
    ASSERT_TRUE(fresh.loadObject(loadedPacker));
    EXPECT_EQ(loaded.speed, 1);
    EXPECT_EQ(loaded.label, "at the call");
    EXPECT_EQ(loadedPacker.set.values, (std::vector<std::int32_t>{1, 2}));
}

// A read that fails is not the same as a damaged file: the records may be fine, so the store is
// refused and the archive is neither replaced nor moved aside.
TEST_F(CStorageHandlerTest, AnArchiveWhoseReadFailsInTheMiddleIsNotReplaced)
{
    {
        PLA::CStorageHandler handler(thread);
        for (std::uint16_t id : {1, 2, 3}) {
            CTestCfg cfg(id);
            cfg.speed = id;
            ASSERT_EQ(store(handler, cfg), PLAI::IReceiveDataCB::kStatusDone);
        }
    }
    const std::string before = testing_support::readFile(root / "UserSettings.oba");
    // Exchanged only after the three records were written, so the limit set below affects the
    // reading by the new handler.
    FSAI::IAbstractFactory::deleteInstance();
    FSAI::IAbstractFactory::setInstance(new testing_support::RecordingFileAccess(root));
    PLA::CStorageHandler handler(thread);
    testing_support::RecordingFileAccess::installed().readLimit = 40;  // inside the second record
    testing_support::RecordingFileAccess::installed().readError = true;
    CTestCfg cfg(3);
    cfg.speed = 30;
    std::int32_t status = 0;
    const std::string out = captureStdout([&] { status = store(handler, cfg); });
    EXPECT_EQ(status, PLAI::IReceiveDataCB::kStatusFailed);
    EXPECT_NE(out.find("UserSettings.oba is not replaced, it could not be read"), std::string::npos) << out;
    EXPECT_EQ(testing_support::readFile(root / "UserSettings.oba"), before);
    EXPECT_FALSE(std::filesystem::exists(root / "UserSettings.oba.damaged"));
}

// The file with a version in its name is used in place of ClassCatalog.oba, not in addition to it:
// TestCfg, which the plain catalogue holds, is not found.
TEST_F(CStorageHandlerTest, ACatalogueWithTheVersionInFrontIsReadFirst)
{
    const std::string versioned = "SimulatorHalvornZorva_V34.51.41_ClassCatalog.oba";
    testing_support::writeFile(
        root / versioned,
        xmlenv("<PLA_CClassCatalog ID=\"1\" VERSION=\"1\">\r\n<CLASS_CATALOG>\r\n"
               "<Element v=\"PLA_CClassClass\">\r\n<ClassName>Versioned</ClassName>\r\n"
               "<ImportFileName>V</ImportFileName>\r\n</Element>\r\n</CLASS_CATALOG>\r\n"
               "<nextObjIds>\r\n<e>1 </e>\r\n</nextObjIds>\r\n</PLA_CClassCatalog>\r\n"));
    PLA::CStorageHandler handler(thread);
    EXPECT_NE(handler.getCatalogue().findClass("Versioned"), nullptr);
    EXPECT_EQ(handler.getCatalogue().findClass("TestCfg"), nullptr);
}

TEST_F(CStorageHandlerTest, WithoutACatalogueNothingLoads)
{
    std::filesystem::remove(root / "ClassCatalog.oba");
    // A pointer, so that the handler can be made inside the capture and still live afterwards. Its
    // constructor reports the missing catalogue and does not fail.
    std::unique_ptr<PLA::CStorageHandler> handler;
    const std::string out = captureStdout([&] { handler = std::make_unique<PLA::CStorageHandler>(thread); });
    EXPECT_NE(out.find("CClassCatalog: cannot read ClassCatalog.oba"), std::string::npos) << out;
    CTestCfg cfg(1);
    bool loaded = true;
    captureStdout([&] { loaded = handler->loadObject(cfg); });
    EXPECT_FALSE(loaded);
}

TEST_F(CStorageHandlerTest, RequestsAfterThePersistenceThreadEndedAreAnsweredAtOnce)
{
    auto* ending = new OXF::OMThread("ending");
    ending->start();
    PLA::CStorageHandler handler(ending);
    OXF::OMOSThreadHandle handle;
    // The handle is fetched before endThread(), as it is needed to wait for the end of the thread.
    ending->getOSHandle(handle);
    ending->endThread();
    ASSERT_TRUE(OXF::getOSFactory()->waitForThreadEnd(handle, 10000));

    CTestCfg cfg(1);
    bool loaded = true;
    std::int32_t status = 0;
    captureStdout([&] {
        loaded = handler.loadObject(cfg);
        // store() waits without a time limit, so a request that the ended thread never answered
        // would hang here.
        status = store(handler, cfg);
    });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(status, PLAI::IReceiveDataCB::kStatusFailed);
}

TEST_F(CStorageHandlerTest, ThePersistenceThreadServesItsEventsWhileAStoreWaitsForItsSync)
{
    FSAI::IAbstractFactory::deleteInstance();
    // The slow file access has to be in place before the handler is made and the first writer
    // opened.
    FSAI::IAbstractFactory::setInstance(new SlowSyncFiles(root));
    SlowSyncFiles& files = SlowSyncFiles::installed();
    PLA::CStorageHandler handler(thread);
    auto& neighbour = make<framework_testing::Recorder>(thread);
    CAnswers answers;
    answers.handler = &handler;
    CTestCfg cfg(1);
    cfg.speed = 77;
    files.block();
    handler.storeObject(cfg, &answers);
    // Returns once the store stands in the close of its writer; the check below would mean nothing
    // before that.
    ASSERT_TRUE(files.waitUntilBlocked());
    // The store is held in its sync: the thread it was asked of still takes events.
    EXPECT_TRUE(neighbour.flush());
    files.release();
    ASSERT_TRUE(answers.await(1));
    // The answer still comes on the persistence thread, although the file was not synced there.
    EXPECT_EQ(answers.answers[0], std::make_pair(PLAI::IReceiveDataCB::kStatusDone, true));
    CTestCfg loaded(1);
    ASSERT_TRUE(handler.loadObject(loaded));
    EXPECT_EQ(loaded.speed, 77);
}

// One store is held in its sync while three more queue up behind it. The archive must end with the
// last value for each id, and a load asked for after them must wait and not read the older file.
TEST_F(CStorageHandlerTest, StoresBehindASlowSyncLandInTheirOrderAndALoadAfterThemSeesTheLast)
{
    FSAI::IAbstractFactory::deleteInstance();
    FSAI::IAbstractFactory::setInstance(new SlowSyncFiles(root));
    SlowSyncFiles& files = SlowSyncFiles::installed();
    PLA::CStorageHandler handler(thread);
    CAnswers answers;
    answers.handler = &handler;
    CTestCfg first(1);
    first.speed = 10;
    files.block();
    handler.storeObject(first, &answers);
    ASSERT_TRUE(files.waitUntilBlocked());
    // Queued behind the held sync: the same object twice over, and another one.
    first.speed = 20;
    // Each store takes the object as it is now, so changing the same object between the calls
    // gives the values 10, 20 and 30 in turn.
    handler.storeObject(first, &answers);
    first.speed = 30;
    handler.storeObject(first, &answers);
    CTestCfg second(2);
    second.speed = 40;
    handler.storeObject(second, &answers);
    // The load runs on a thread of its own, as it blocks until the stores are through and this
    // thread has to release them.
    std::future<std::pair<std::int32_t, std::int32_t>> loaded = std::async(std::launch::async, [&] {
        CTestCfg one(1);
        CTestCfg two(2);
        handler.loadObject(one);
        handler.loadObject(two);
        return std::make_pair(one.speed, two.speed);
    });
    // The load waits for the stores that came before it.
    EXPECT_EQ(loaded.wait_for(100ms), std::future_status::timeout);
    files.release();
    ASSERT_EQ(loaded.wait_for(10s), std::future_status::ready);
    // 30 is the last of the three values for id 1; 10 or 20 would mean a lost or misplaced store.
    EXPECT_EQ(loaded.get(), std::make_pair(30, 40));
    ASSERT_TRUE(answers.await(4));
    for (const auto& answer : answers.answers) EXPECT_EQ(answer, std::make_pair(PLAI::IReceiveDataCB::kStatusDone, true));
    PLA::CObjectArchive stored = archive();
    EXPECT_TRUE(stored.contains("TestCfg", 1));
    EXPECT_TRUE(stored.contains("TestCfg", 2));
}

// Streaming an object may itself ask the handler for another object. If the store held a lock that
// the load needs, or the load waited for the store in progress, neither would end.
TEST_F(CStorageHandlerTest, AStoreWhoseObjectLoadsAnotherAsItIsStreamedIsServed)
{
    PLA::CStorageHandler handler(thread);
    // Reads the stored object 1 the first time it is streamed.
    struct CLoadingCfg : CTestCfg {
        using CTestCfg::CTestCfg;
        void serialize(SERI::ISerContext& c) override
        {
            // Loads once only, however often the object is streamed; -2 marks a load that failed,
            // apart from the 0 of one never made.
            if (handler != nullptr && seen == 0) {
                CTestCfg other(1);
                seen = handler->loadObject(other) ? other.speed : -2;
            }
            CTestCfg::serialize(c);
        }
        PLA::CStorageHandler* handler = nullptr;
        std::int32_t seen = 0;
    };
    CTestCfg first(1);
    first.speed = 5;
    ASSERT_EQ(store(handler, first), PLAI::IReceiveDataCB::kStatusDone);
    CLoadingCfg loading(2);
    loading.handler = &handler;
    loading.speed = 6;
    // Stored while the caller waits, so streamed where stores are served.
    std::future<std::int32_t> stored = std::async(std::launch::async, [&] {
        PLAI::CAccessSynch synch;
        handler.storeObject(loading, &synch, true);
        return synch.wait();
    });
    // Waited for with a limit from outside, so that a store blocking itself is noticed.
    ASSERT_EQ(stored.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(stored.get(), PLAI::IReceiveDataCB::kStatusDone);
    EXPECT_EQ(loading.seen, 5);
}
