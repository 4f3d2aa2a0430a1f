// The storage device catalogue over a device that answers on its own thread: acquiring a
// device (also one that comes later), following it through passivation, create and write,
// overwrite, change with its time-out, the delete and empty variants, the error texts, a
// request while another runs, and the catalogue going while the device still owes answers.
#include <gtest/gtest.h>

#include "ui/UICUtil/CatalogTesting.h"

using namespace catalog_testing;

namespace {

class CatalogRequestTest : public CatalogTest {
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        addEntry(device->tree(), "A", {property(Catalog::kThumbnailProperty, 1)});
        addEntry(device->tree(), "B");
        PCC::CCatalogFolder* sub = addFolder(device->tree(), "Sub");
        addEntry(*sub, "C");
        plug();
        startCatalog(&recorder);
        openCard();
    }
    // The device's entry of the root.
    CEntryPtr entry(const char* name)
    {
        const CNodePtr node = device->tree().findChild(name);
        return CEntryPtr(static_cast<PCC::CCatalogEntry*>(node.get()));
    }
    Catalog::CPropertiesPtr noProperties() { return Catalog::CPropertiesPtr(new SDDI::CEntryProperties); }
    bool answered(const std::string& call)
    {
        return eventually([&] { return recorder.has(call); }) && inState(Catalog::kIdleCatalog);
    }
};

}  // namespace

TEST_F(CatalogRequestTest, AcquiringADeviceOpensItsCatalogueAndListsTheRoot)
{
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "B", "Sub"}));
    EXPECT_EQ(onUiValue([&] { return catalog->getStorageDevice(); }), device);
    EXPECT_EQ(onUiValue([&] { return recorder.lastFolder; }), kCard);
    // The same device at its root without a search property is not asked for again.
    const int changes = onUiValue([&] { return recorder.folderChanges; });
    onUi([&] { catalog->acquireDevice(kCard, {}, false); });
    EXPECT_TRUE(inState(Catalog::kIdleCatalog));
    EXPECT_EQ(onUiValue([&] { return recorder.folderChanges; }), changes);
}

TEST_F(CatalogRequestTest, ADeviceThatComesLaterIsPickedUpByName)
{
    unplug();
    ASSERT_TRUE(inState(Catalog::kPassivated));
    EXPECT_TRUE(listed().empty());
    onUi([&] { catalog->acquireDevice(kCard, {}, false); });
    ASSERT_TRUE(inState(Catalog::kAcquireDevice));
    EXPECT_EQ(onUiValue([&] { return catalog->getStorageDevice(); }), nullptr);

    plug();
    ASSERT_TRUE(inState(Catalog::kIdleCatalog));
    EXPECT_TRUE(eventually([&] { return listed() == std::vector<std::string>{"A", "B", "Sub"}; }));
}

TEST_F(CatalogRequestTest, APassivatedDeviceComesBackWhenActivatedAgain)
{
    unplug();
    ASSERT_TRUE(inState(Catalog::kPassivated));
    EXPECT_TRUE(listed().empty());
    // Activation of the held device reopens its catalogue.
    onUi([&] { catalog->deviceNotificationOnActivated(); });
    ASSERT_TRUE(inState(Catalog::kIdleCatalog));
    EXPECT_TRUE(eventually([&] { return listed().size() == 3; }));
}

TEST_F(CatalogRequestTest, CreateAndWriteHandsTheWriterOverAndSelectsTheNewEntry)
{
    onUi([&] { recorder.createEntry("New", noProperties()); });
    ASSERT_TRUE(answered("writer New"));
    EXPECT_TRUE(eventually([&] { return onUiValue([&] { return catalog->getValue(); }) == 3; }));
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "B", "Sub", "New"}));
    // Selected by the catalogue, not picked by the user.
    EXPECT_FALSE(recorder.has("visit New"));
}

TEST_F(CatalogRequestTest, OverwriteKeepsTheContentAndHandsAWriterOver)
{
    onUi([&] { recorder.overwriteEntry(entry("B"), noProperties()); });
    ASSERT_TRUE(answered("writer B"));
    EXPECT_EQ(device->changes, 1);
    EXPECT_EQ(device->discards, 0);
}

TEST_F(CatalogRequestTest, AChangeWithoutAnAnswerFailsAfterTenSeconds)
{
    device->keepChanges(true);
    onUi([&] { recorder.changeEntry(entry("A"), noProperties(), true); });
    ASSERT_TRUE(inState(Catalog::kChangeEntry));
    ASSERT_TRUE(eventually([&] { return device->keptCount() == 1; }));
    tick(999);
    onUi([] {});
    EXPECT_FALSE(recorder.has("error"));
    tick(1);
    ASSERT_TRUE(answered("error"));
    EXPECT_TRUE(tracedError("Change Catalog Entry failed"));
    // The late answer finds the catalogue idle, where it is dropped.
    device->answerKept();
    flushUi();
    EXPECT_EQ(recorder.calls(), (std::vector<std::string>{"error"}));
}

TEST_F(CatalogRequestTest, AChangeThatIsAnsweredSucceeds)
{
    onUi([&] { recorder.changeEntry(entry("A"), noProperties(), false); });
    ASSERT_TRUE(answered("success"));
}

TEST_F(CatalogRequestTest, DeletingTakesTheNodeOutAtOnceAndAFailureLeavesItOut)
{
    onUi([&] { recorder.deleteEntry("A"); });
    ASSERT_TRUE(answered("success"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"B", "Sub"}));

    device->failNext("delete");
    onUi([&] { recorder.deleteEntry("B"); });
    ASSERT_TRUE(answered("error"));
    EXPECT_TRUE(tracedError("Delete Catalog Entry failed"));
    // Out of the list until the next refresh, although the device still holds it.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Sub"}));
    onUi([&] { catalog->refresh(); });
    EXPECT_EQ(listed(), (std::vector<std::string>{"B", "Sub"}));
}

TEST_F(CatalogRequestTest, DeleteAllAndEmptyAllWorkThroughTheFolder)
{
    // Empty all: only the entry with a thumbnail loses it, and its content.
    onUi([&] { recorder.emptyAllEntries(); });
    ASSERT_TRUE(answered("success"));
    EXPECT_EQ(device->discards, 1);
    EXPECT_FALSE(PARI::CParameter::hasValue(entry("A")->getProperty(Catalog::kThumbnailProperty), PARI::CParameter::Temp, true));
    EXPECT_EQ(listed().size(), 3u);
    // Nothing left with a thumbnail: at once.
    recorder.clear();
    onUi([&] { recorder.emptyAllEntries(); });
    ASSERT_TRUE(answered("success"));
    EXPECT_EQ(device->discards, 1);

    // Delete all the folder's entries; the folder cannot be deleted as an entry.
    recorder.clear();
    onUi([&] { catalog->openFolder(CFolderPtr(&device->tree())); });
    onUi([&] { recorder.deleteAllEntries(); });
    ASSERT_TRUE(answered("error"));
    EXPECT_TRUE(tracedError("Delete all Catalog Entries failed"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Sub"}));
}

TEST_F(CatalogRequestTest, DeleteAllOfAFolderOfEntriesAndRecursivelyOfTheDevice)
{
    // A picked folder goes to the client, which opens it.
    onUi([&] { catalog->setValue(2); });
    EXPECT_TRUE(recorder.has("visit folder Sub"));
    EXPECT_EQ(listed().size(), 3u);
    onUi([&] { catalog->openFolder(CFolderPtr(static_cast<PCC::CCatalogFolder*>(device->tree().findChild("Sub").get()))); });
    ASSERT_TRUE(eventually([&] { return listed() == std::vector<std::string>{"C"}; }));
    recorder.clear();
    onUi([&] { recorder.deleteAllEntries(); });
    ASSERT_TRUE(answered("success"));
    EXPECT_TRUE(listed().empty());
    // On an empty folder: at once.
    recorder.clear();
    onUi([&] { recorder.deleteAllEntries(); });
    ASSERT_TRUE(answered("success"));

    addEntry(*static_cast<PCC::CCatalogFolder*>(device->tree().findChild("Sub").get()), "D");
    recorder.clear();
    onUi([&] { catalog->deleteAllCatalogEntriesRecursively(); });
    ASSERT_TRUE(answered("success"));
    EXPECT_EQ(SDDI::CSynchronousStorageDeviceCatalog::countEntries(&device->tree(), true), 0);
}

TEST_F(CatalogRequestTest, EveryFailedRequestReportsItsOwnText)
{
    struct Case {
        const char* kind;
        std::function<void()> request;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"create", [&] { recorder.createEntry("X", noProperties()); }, "Create and Write Catalog Entry failed"},
        {"writer", [&] { recorder.createEntry("Y", noProperties()); }, "Create and Write Catalog Entry failed"},
        {"change", [&] { recorder.overwriteEntry(entry("A"), noProperties()); }, "Overwrite Catalog Entry failed"},
        {"writer", [&] { recorder.overwriteEntry(entry("A"), noProperties()); }, "Overwrite Catalog Entry failed"},
        {"change", [&] { recorder.changeEntry(entry("A"), noProperties(), false); }, "Change Catalog Entry failed"},
        {"unique", [&] { recorder.makeUniqueEntryName(); }, "Generating unique Catalog Entry Name failed"},
        {"change", [&] { recorder.emptyAllEntries(); }, "Empty all Catalog Entries failed"},
        {"delete", [&] { recorder.deleteEntry("B"); }, "Delete Catalog Entry failed"},
        {"delete", [&] { catalog->deleteAllCatalogEntriesRecursively(); }, "Delete all Catalog Entries recursively failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        recorder.clear();
        lines.clear();
        device->failNext(c.kind);
        onUi(c.request);
        ASSERT_TRUE(answered("error"));
        EXPECT_TRUE(tracedError(c.text));
        EXPECT_FALSE(recorder.has("success"));
    }
}

TEST_F(CatalogRequestTest, AUniqueNameIsHandedOver)
{
    onUi([&] { recorder.makeUniqueEntryName(); });
    ASSERT_TRUE(answered("name 1"));
}

TEST_F(CatalogRequestTest, ARequestWhileAnotherRunsIsRefusedWithAnError)
{
    device->keepChanges(true);
    onUi([&] { recorder.changeEntry(entry("A"), noProperties(), false); });
    ASSERT_TRUE(inState(Catalog::kChangeEntry));
    onUi([&] { recorder.createEntry("Lost", noProperties()); });
    EXPECT_TRUE(eventually([&] { return recorder.has("error"); }));
    EXPECT_TRUE(tracedError(Catalog::kBusyText));
    EXPECT_TRUE(onUiValue([&] { return catalog->isIn(Catalog::kChangeEntry); }));
    // The running request still ends with its own answer.
    device->keepChanges(false);
    device->answerKept();
    EXPECT_TRUE(tracedError("Change Catalog Entry failed"));
    EXPECT_EQ(recorder.calls(), (std::vector<std::string>{"error", "error"}));
}

TEST_F(CatalogRequestTest, ReadersAndWritersComeWithTheRememberedEntry)
{
    onUi([&] { recorder.openEntryWriter(entry("B")); });
    ASSERT_TRUE(answered("writer B"));
    // A reader the device refuses gets no answer (the error is dropped in idle).
    onUi([&] { recorder.openEntryReader(entry("A")); });
    onUi([] {});
    EXPECT_TRUE(inState(Catalog::kIdleCatalog));
    EXPECT_EQ(recorder.calls(), (std::vector<std::string>{"writer B"}));
}

TEST_F(CatalogRequestTest, ADetachedClientReachesNothing)
{
    RecordingClient second;
    onUi([&] { catalog->setCatalogCB(&second); });
    EXPECT_EQ(recorder.getCatalog(), nullptr);
    EXPECT_EQ(onUiValue([&] { return second.lastFolder; }), kCard);
    onUi([&] { recorder.deleteEntry("A"); });
    onUi([] {});
    EXPECT_EQ(listed().size(), 3u);
    onUi([&] { catalog->setCatalogCB(&recorder); });
    client = &recorder;
}

TEST_F(CatalogRequestTest, TheLastReferenceGoingWhileRequestsArePendingLeavesNoCallbackBehind)
{
    device->keepChanges(true);
    onUi([&] { recorder.changeEntry(entry("A"), noProperties(), false); });
    ASSERT_TRUE(inState(Catalog::kChangeEntry));
    ASSERT_TRUE(eventually([&] { return device->keptCount() == 1; }));
    // A widget still holds the value model when the owner lets go.
    onUi([&] { catalog->addRef(); });
    onUi([&] { catalog->setCatalogCB(nullptr); });
    onUi([&] { catalog->terminate(); });
    EXPECT_TRUE(onUiValue([&] { return catalog->isIn(Catalog::kChangeEntry); }));
    onUi([&] { catalog->release(); });
    catalog = nullptr;
    client = nullptr;
    flushUi();
    // The device answers the abandoned request, and notifies, after the catalogue went.
    device->answerKept();
    unplug();
    plug();
    EXPECT_TRUE(lines.waitFor("UICUtil", "CUISDClientCB: logicDeviceError"));
}

// Another device coming and going leaves the catalogue with its own device.
TEST_F(CatalogRequestTest, AnotherDevicesPassivationAndActivationAreIgnored)
{
    auto* stick = new MemoryDevice("Stick", startedThread("Stick"));
    stick->addRef();
    manager->registerDevice(stick);
    manager->unregisterDevice(stick);
    flushUi();
    EXPECT_TRUE(onUiValue([&] { return catalog->isIn(Catalog::kIdleCatalog); }));
    EXPECT_EQ(onUiValue([&] { return catalog->getStorageDevice(); }), device);
    EXPECT_EQ(listed(), (std::vector<std::string>{"A", "B", "Sub"}));
    stick->end();
    stick->release();
}
