// The setup sub-application over the real "MyCombination" and "Personal" devices of a temporary
// data folder: the reset to factory deletes the personal sewing programs only for a scope that
// covers sewing, before the parameters are reset, and only empties the combinations' thumbnails
// while setup has not been initialised; the count of personal entries adds the combinations
// with a thumbnail and every Personal entry in all folders.
#include "ui/UICUtil/ParameterUITesting.h"

#include <filesystem>
#include <set>
#include <thread>

#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/PCC/CCatalogNode.h"
#include "persistence/PLA/CDeviceCatalogFile.h"
#include "persistence/PLA/CPersistenceDevice.h"
#include "persistence/SDD/CDeviceMGR.h"
#include "serialisation/BTI/CByteArray.h"
#include "support/FileAccessTesting.h"
#include "support/ThreadTesting.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UITesting.h"
#include "ui/UICStp/CModelNrOfPersonalSewingEntries.h"
#include "ui/UICStp/CUICStpApp.h"
#include "ui/UICStp/CUICStpWinSetup.h"
#include "ui/UICStp/StoredPrograms.h"
#include "ui/UICUtil/CUIModelResetToFactory.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"

using namespace param_ui_testing;
using testing_support::eventually;

namespace {

// The setup sub-application with its children's steps, as the main UI's gives them.
class SetupApp : public UICStp::CUICStpApp {
public:
    using CUICStpApp::CUICStpApp;
    // The token moves on to the children, so the step that startApp and endApp wait for is
    // confirmed from there.
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override { getChildren()->initialize(std::move(token)); }
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override { getChildren()->deinitialize(std::move(token)); }
};

// The empty close leaves the window's lifetime to the fixture: startApp makes it and endApp
// deletes it.
class Window : public UICStp::CUICStpWinSetup {
public:
    using CUICStpWinSetup::CUICStpWinSetup;
    void close() override {}
};

using stored_programs::Stored;

class SetupStorageTest : public ParamUITest {
protected:
    void SetUp() override
    {
        ParamUITest::SetUp();
        // The flag is global to the process. The tests set it both ways, so its old value is kept
        // here and put back in TearDown.
        previousFlag = UICStp::setupInitialised;
        SDDI::IDeviceMGR::setInstance(new SDD::CDeviceMGR);
    }
    void TearDown() override
    {
        // The application goes first because it still uses the devices' catalogues, then the
        // devices, then their manager. A test that has called endApp itself leaves app null and
        // skips this step.
        if (app != nullptr) endApp();
        PLA::CPersistenceDevice::destroyDevices();
        SDDI::IDeviceMGR::deleteInstance();
        UICStp::setupInitialised = previousFlag;
        ParamUITest::TearDown();
    }
    // Writes the device's catalogue and content files, before the devices are made.
    void store(const std::string& device, const std::vector<Stored>& entries) { stored_programs::store(root, device, entries); }
    // The content files left in the device's folder.
    std::set<std::string> contents(const std::string& device) const { return stored_programs::contents(root, device); }
    // The entry names of the device's catalogue file.
    std::set<std::string> stored(const std::string& device) const
    {
        PCC::CCatalogFolder top(device);
        std::uint16_t next = 0;
        std::string why;
        const std::string bytes = testing_support::readFile(root / "PLA" / device / PLA::CPersistenceDevice::kCatalogFile);
        // A catalogue that cannot be decoded gives a set with just the reason in brackets, so a
        // comparison with the expected names fails and prints why.
        if (!PLA::CDeviceCatalogFile::decode(bytes, top, next, why)) return {"(" + why + ")"};
        std::set<std::string> names;
        // Walks the top level only: an entry inside a folder would not be named, but the folder
        // itself would. The combinations are all stored at the top.
        PCC::CCatalogFolder::CIterator it = top.getIterator();
        while (it.hasNext()) names.insert(top.nextChild(it)->getName());
        return names;
    }
    // Call it after store, since the devices are made here from the files on disk. Pass false when
    // the test has registered its own device with the manager.
    void startApp(bool devices = true)
    {
        if (devices) PLA::CPersistenceDevice::createDevices();
        ui.run([&] {
            app = new SetupApp(nullptr);
            EXPECT_TRUE(app->create());
            EXPECT_TRUE(app->getChildren()->create());
            EXPECT_TRUE(app->connect());
            EXPECT_TRUE(app->startOnThread(ui.thread));
            window = new Window(app);
        });
        // Initialising finishes asynchronously. The window thread is flushed until the token
        // reports the step done, and only then may start follow.
        ui_testing::StepDone stepDone;
        app->initialize(uici_testing::stepToken(stepDone));
        ASSERT_TRUE(eventually([&] {
            ui.flush();
            return stepDone.done.load();
        }));
        app->start();
        ui.flush();
    }
    void endApp()
    {
        // The window was built on the application and goes before it, on the window thread like
        // its construction.
        ui.run([&] { delete window; });
        ui_testing::StepDone stepDone;
        app->deinitialize(uici_testing::stepToken(stepDone));
        EXPECT_TRUE(eventually([&] {
            ui.flush();
            return stepDone.done.load();
        }));
        app->terminate();
        // Work taken in one flush may queue more for the next, so several rounds run before the
        // pointer is dropped. The fixture does not delete the application itself.
        for (int i = 0; i < 4; ++i) ui.flush();
        app = nullptr;
    }
    // A setup sub-mode (102 unless given) opens both catalogues; waits until both show their root.
    void enterReset(std::int32_t subMode = UICStp::CUICStpApp::kResetToFactorySubMode)
    {
        // The system mode is always 3 here; only the sub-mode varies. The catalogues open in the
        // background, hence the wait for both roots, which are read on the window thread.
        ui.run([&] { app->onSystemModeChanged(3, subMode); });
        ASSERT_TRUE(eventually([&] {
            ui.flush();
            bool shown = false;
            ui.run([&] {
                shown = !app->getCatalogMyCombination()->getRootFolder().isNull() && !app->getCatalogPersonal()->getRootFolder().isNull();
            });
            return shown;
        }));
    }
    // Resets with the model's value and waits for the reset request.
    std::vector<std::string> reset(float value)
    {
        requests();
        ui.run([&] {
            // The value picks the scope and the action carries it out: 0 requests reset 8, 1
            // requests reset 4, and 2 requests reset 12, the sum of both.
            app->getModelResetToFactory()->setValue(value);
            app->getModelResetToFactory()->getAction()->execute(0.0f);
        });
        // The request may come late, as deleting programs goes before it. Each round flushes the
        // window thread first and then the parameter side, so that a request sent by the one can
        // reach the log by way of the other.
        EXPECT_TRUE(eventually([&] {
            ui.flush();
            par.flush();
            return !requestsSoFar().empty();
        }));
        return requestsSoFar();
    }
    std::vector<std::string> requestsSoFar()
    {
        // What each take returns is gathered in seen, so a request found by one poll is still
        // there when the full list is returned.
        std::vector<std::string> more = log->take();
        seen.insert(seen.end(), more.begin(), more.end());
        return seen;
    }

    bool previousFlag = false;
    // Null before startApp and again after endApp; TearDown relies on this.
    SetupApp* app = nullptr;
    Window* window = nullptr;
    std::vector<std::string> seen;
};

// store numbers the content files in order, so these become 1.dat, 2.dat and 3.dat, and c3 without
// a thumbnail owns 3.dat.
const std::vector<Stored> kCombinations = {{"c1", "", true}, {"c2", "", true}, {"c3", "", false}};
// Folders take numbers too: p1 is 1, folder a is 2, p2 is 3, p3 is 4, folder b is 5 and p4 is 6.
// That leaves four content files: 1, 3, 4 and 6.
const std::vector<Stored> kPersonal = {{"p1", "", false}, {"p2", "a", false}, {"p3", "a", true}, {"p4", "b", false}};

}  // namespace

TEST_F(SetupStorageTest, AnEmbroideryResetKeepsThePersonalProgramsASewingResetDeletesThemFirst)
{
    store("MyCombination", kCombinations);
    store("Personal", kPersonal);
    UICStp::setupInitialised = true;
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(enterReset());

    EXPECT_EQ(reset(1.0f), std::vector<std::string>{"reset 4"});
    EXPECT_EQ(contents("MyCombination").size(), 3u) << "scope 4 deletes no file";
    EXPECT_EQ(contents("Personal").size(), 4u);

    // reset stops waiting as soon as seen holds anything, so without this the second call would
    // return at once with the old "reset 4" in its list.
    seen.clear();
    EXPECT_EQ(reset(0.0f), std::vector<std::string>{"reset 8"});
    EXPECT_TRUE(eventually([&] { return contents("MyCombination").empty() && contents("Personal").empty(); }))
        << contents("MyCombination").size() << " " << contents("Personal").size();
}

TEST_F(SetupStorageTest, TheResetOfSetupsOwnPagesDeletesThePersonalProgramsWithoutSubMode102)
{
    store("MyCombination", kCombinations);
    store("Personal", kPersonal);
    UICStp::setupInitialised = true;
    ASSERT_NO_FATAL_FAILURE(startApp());
    // Setup's home, from where a person goes to the machine settings' reset page.
    ASSERT_NO_FATAL_FAILURE(enterReset(160));
    // Value 2 includes the sewing scope, so both folders must empty although sub-mode 102 was
    // never entered.
    EXPECT_EQ(reset(2.0f), std::vector<std::string>{"reset 12"});
    EXPECT_TRUE(eventually([&] { return contents("MyCombination").empty() && contents("Personal").empty(); }))
        << contents("MyCombination").size() << " " << contents("Personal").size();
}

TEST_F(SetupStorageTest, BothScopesDeleteBothDevicesAndWithoutSetupTheCombinationsAreOnlyEmptied)
{
    store("MyCombination", kCombinations);
    store("Personal", kPersonal);
    UICStp::setupInitialised = false;
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(enterReset());
    // The model starts at 0 and counts nothing until recount is called.
    ui.run([&] { EXPECT_EQ(window->getModelNrOfPersonalSewingEntries()->getCount(), 0); });
    ui.run([&] { window->getModelNrOfPersonalSewingEntries()->recount(); });
    // c1 and c2 count through their thumbnails, c3 does not; p1 to p4 all count, in folders or
    // not, and p3's thumbnail makes no difference.
    ui.run([&] { EXPECT_EQ(window->getModelNrOfPersonalSewingEntries()->getCount(), 6) << "2 thumbnails and 4 entries"; });

    EXPECT_EQ(reset(2.0f), std::vector<std::string>{"reset 12"});
    EXPECT_TRUE(eventually([&] { return contents("Personal").empty(); }));
    EXPECT_EQ(stored("MyCombination"), (std::set<std::string>{"c1", "c2", "c3"})) << "emptied, not deleted";
    EXPECT_EQ(contents("MyCombination"), std::set<std::string>{"3.dat"}) << "the thumbnailed ones' contents went";
    // A recount may still show an earlier state of the devices, so it is asked again until it
    // reaches 0.
    EXPECT_TRUE(eventually([&] {
        ui.flush();
        int count = -1;
        ui.run([&] {
            window->getModelNrOfPersonalSewingEntries()->recount();
            count = window->getModelNrOfPersonalSewingEntries()->getCount();
        });
        return count == 0;
    })) << "no thumbnail and no personal entry left";
    ui.run([&] { EXPECT_FALSE(window->getModelNrOfPersonalSewingEntries()->isEnabled()); });
}

TEST_F(SetupStorageTest, ASlowPersonalDeviceDoesNotHoldTheDisplayAndItsCountComesLater)
{
    store("Personal", kPersonal);
    // The device gets a worker of its own, so it can be held up without holding the window thread.
    messaging_testing::Worker slow = worker("DEV");
    auto* manager = static_cast<SDD::CDeviceMGR*>(SDDI::IDeviceMGR::getInstance());
    auto* personal = new PLA::CPersistenceDevice("Personal", "PLA/Personal", root, slow.thread);
    // The test keeps a reference of its own, so the device outlives its time with the manager
    // until the release at the end.
    personal->addRef();
    manager->registerDevice(personal);
    ASSERT_NO_FATAL_FAILURE(startApp(false));

    std::atomic<bool> blocking{false};
    std::atomic<bool> release{false};
    // The worker is held from a separate thread so that the test can go on meanwhile. The loop
    // ends after about 1000 times 10 ms, ten seconds, even if release is never set.
    std::thread blocker([&] {
        slow.run([&] {
            blocking = true;
            for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
    });
    // Measuring may only begin once the worker is really held; before that the device could still
    // answer in time.
    ASSERT_TRUE(eventually([&] { return blocking.load(); }));
    std::chrono::milliseconds took{};
    ui.run([&] {
        const auto start = std::chrono::steady_clock::now();
        window->getModelNrOfPersonalSewingEntries()->recount();
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(window->getModelNrOfPersonalSewingEntries()->getCount(), 0) << "not counted yet";
    });
    RecordProperty("BlockedRecountMs", static_cast<int>(took.count()));
    // The limit is half of the ten seconds the worker can be held, so a recount that waited for
    // the device to come free would exceed it.
    EXPECT_LT(took, std::chrono::milliseconds(5000)) << "the window thread waits a bounded time only";
    release = true;
    blocker.join();
    EXPECT_TRUE(eventually([&] {
        int count = -1;
        ui.run([&] {
            window->getModelNrOfPersonalSewingEntries()->recount();
            count = window->getModelNrOfPersonalSewingEntries()->getCount();
        });
        return count == 4;
    })) << "the late count is taken";
    // The application must end while the device and its worker still exist. Then the device is
    // unregistered, work left on its worker is flushed, and the test's reference goes last.
    endApp();
    manager->unregisterDevice(personal);
    slow.flush();
    personal->release();
}
