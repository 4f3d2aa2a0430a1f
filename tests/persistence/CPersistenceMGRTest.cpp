/*
 * Runs a persistence manager on its own thread and checks that its calls reach the storage handler
 * behind it. The fixture sets up the thread manager first and registers a new persistence manager
 * with it, and takes them down in reverse. Stores come in two forms: one takes the synch by
 * reference and has its answer on return, the other takes a pointer to a callback and answers
 * later.
 */
#include <gtest/gtest.h>

#include <future>

#include "PersistenceTesting.h"
#include "framework/THM/CThreadMgr.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/PLA/CPersistenceMGR.h"
#include "persistence/PLAI/CAccessSynch.h"
#include "persistence/PLAI/IStorageHandler.h"
#include "serialisation/SERI/IFileContainer.h"

using namespace persistence_testing;
using namespace std::chrono_literals;

namespace {

class CPersistenceMGRTest : public PersistenceTest {
protected:
    void SetUp() override
    {
        PersistenceTest::SetUp();
        THM::CThreadMgr::create();
        manager = std::make_unique<PLA::CPersistenceMGR>();
        manager->registerWithThreadMgr();
    }
    void TearDown() override
    {
        // The manager goes before the thread manager it is registered with.
        manager.reset();
        THM::CThreadMgr::destroy();
        PersistenceTest::TearDown();
    }

    std::unique_ptr<PLA::CPersistenceMGR> manager;
};

// Stores an object synchronously from inside the answer to another store, on the
// persistence thread.
struct CStoreOnAnswer : PLAI::IReceiveDataCB {
    PLAI::IPersistenceMGR* persistence = nullptr;
    CTestCfg inner{9};
    std::promise<std::int32_t> status;
    void onResult(bool) override {}
    void onStatus(std::int32_t) override
    {
        // The synch lives on this stack frame, so wait() has to come before the return. The
        // promise carries the result to the test's thread.
        PLAI::CAccessSynch synch;
        persistence->storeObject(inner, synch);
        status.set_value(synch.wait());
    }
};

}  // namespace

TEST_F(CPersistenceMGRTest, RunsOnItsOwnThreadNamedPLA)
{
    EXPECT_EQ(manager->getName(), "PLA");
    EXPECT_EQ(THM::CThreadMgr::instance().getThreadName(manager->getThread()->getOSThreadId()), "PLA");
    // Making a manager does not install it as the global instance; code that uses getInstance()
    // needs that done separately.
    EXPECT_EQ(PLAI::IPersistenceMGR::getInstance(), nullptr);
}

TEST_F(CPersistenceMGRTest, LoadsAndStoresThroughItsStorageHandler)
{
    CTestCfg cfg(1);
    ASSERT_TRUE(manager->readConfiguration(cfg));
    EXPECT_EQ(cfg.speed, 250);
    cfg.speed = 300;
    PLAI::CAccessSynch synch;
    manager->storeObject(cfg, synch);
    // Asked before wait(), to show that this form of storeObject() returns with the answer already
    // there.
    EXPECT_TRUE(synch.isAnswered());
    EXPECT_EQ(synch.wait(), PLAI::IReceiveDataCB::kStatusDone);
    CTestCfg again(1);
    ASSERT_TRUE(manager->loadObject(again));
    EXPECT_EQ(again.speed, 300);

    PLAI::CAccessSynch patched;
    // Moves the object from id 1 to id 4; the load below finds speed 300 under the new id.
    manager->getStorageHandler()->patchObjectIds(PLAI::IStorageHandler::kPropertyStream, {{1, 4}}, &patched);
    EXPECT_EQ(patched.wait(), PLAI::IReceiveDataCB::kStatusDone);
    CTestCfg moved(4);
    ASSERT_TRUE(manager->loadObject(moved));
    EXPECT_EQ(moved.speed, 300);
}

TEST_F(CPersistenceMGRTest, AFreshManagerLoadsWhatTheLastOneStored)
{
    CTestPacker packer(3);
    packer.title = "stored";
    packer.set.values = {5, 6};
    PLAI::CAccessSynch synch;
    manager->storeObject(packer, &synch);
    ASSERT_EQ(synch.wait(), PLAI::IReceiveDataCB::kStatusDone);
    // The first manager is gone before the second is made, so the values can only come from the
    // archive on disk.
    manager.reset();
    manager = std::make_unique<PLA::CPersistenceMGR>();
    manager->registerWithThreadMgr();
    CTestPacker loaded(3);
    ASSERT_TRUE(manager->loadObject(loaded));
    EXPECT_EQ(loaded.title, "stored");
    EXPECT_EQ(loaded.set.values, (std::vector<std::int32_t>{5, 6}));
}

TEST_F(CPersistenceMGRTest, SynchronousStoreOnThePersistenceThreadDoesNotWaitForItself)
{
    CStoreOnAnswer onAnswer;
    onAnswer.persistence = manager.get();
    std::future<std::int32_t> status = onAnswer.status.get_future();
    CTestCfg outer(8);
    manager->storeObject(outer, &onAnswer);
    // The inner store waits on the very thread that serves stores; if it were merely queued there,
    // no answer would come and this wait would run out.
    ASSERT_EQ(status.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(status.get(), PLAI::IReceiveDataCB::kStatusDone);
    CTestCfg inner(9);
    EXPECT_TRUE(manager->loadObject(inner));
}

TEST_F(CPersistenceMGRTest, MakingItRegistersTheZipContainerKind)
{
    testing_support::writeFile(root / "member.txt", "zipped");
    // Needs the zip command on the machine that runs the test.
    ASSERT_TRUE(testing_support::runIn(root, "zip -q pack.zip member.txt"));
    // The part before the bar names the container, the part after it the member inside.
    MMU::CRcPtr<FSAI::IReader> reader = SERI::IFileContainer::CFactory::getInstance().openEntry("pack.zip|member.txt");
    ASSERT_FALSE(reader.isNull());
    char bytes[6] = {};
    EXPECT_EQ(reader->read(bytes, 6), 6);
    EXPECT_EQ(std::string(bytes, 6), "zipped");
}
