// The persistence devices: entries with properties and contents that survive a restart, unique
// ids and names, observers, damaged catalogues, the waiting catalogue, and a backup and
// restore of the kind the update package makes.
#include <gtest/gtest.h>

#include <set>

#include "DeviceTesting.h"
#include "PersistenceTesting.h"
#include "persistence/PLA/CDeviceCatalogFile.h"
#include "persistence/PLA/CObjectArchive.h"
#include "persistence/PLA/CStorageHandler.h"
#include "persistence/PLAI/CAccessSynch.h"
#include "persistence/SDDI/CSynchronousStorageDeviceCatalog.h"
#include "serialisation/SERI/IComplexTypeFactory.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/CTextFileOutput.h"

using namespace device_testing;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

constexpr std::int32_t kPattern = 18;      // SEW_PATTERN_ID, a string
constexpr std::int32_t kCombination = 43;  // SEW_COMBINATION_NUMBER, a long
constexpr std::int32_t kThumbnail = 44;    // QEL_THUMBNAIL, bytes
// The object id is also kept as a property, so it travels with a node's property set; the backup
// test reads the old id back from there.
constexpr std::int32_t kObjectId = PLA::CPersistenceDevice::kPersistentObjectId;

// Gives the same bytes for the same i, so a stored thumbnail can be compared with a fresh call.
// The length is 3 + 40 + i, e.g. 45 bytes for i = 2, so neighbouring entries also differ in size.
std::string thumbnailOf(int i)
{
    return std::string(3, '\x01') + testing_support::randomBytes(static_cast<std::size_t>(40 + i), unsigned(i));
}

// Everything of a tree that must survive: names, ids, properties, in catalogue order.
std::string describe(const PCC::CCatalogNode& node, const std::string& indent = "")
{
    std::string text = indent + node.getName() + " #" + std::to_string(node.getObjectId());
    // The object id thus stands in the line twice, from getObjectId() and from the property, and a
    // tree where the two drift apart no longer matches its earlier text.
    for (std::int32_t id : {kPattern, kCombination, kObjectId}) text += " " + valueOf(&node, id);
    // The thumbnail goes in by its length alone, as its bytes are binary; tests that care about
    // the bytes compare them with thumbnailOf().
    text += " " + std::to_string(valueOf(&node, kThumbnail).size()) + "\n";
    if (!node.isFolder()) return text;
    // The cast is unchecked and relies on the isFolder() test above it.
    const auto& folder = static_cast<const PCC::CCatalogFolder&>(node);
    PCC::CCatalogFolder::CIterator it = folder.getIterator();
    while (it.hasNext()) text += describe(*folder.nextChild(it).get(), indent + "  ");
    return text;
}

// Appends the ids of the node and of everything below it, folders included. Repeated ids stay in
// the vector, so its size against that of a set made from it shows whether an id was given twice.
void collectIds(const PCC::CCatalogNode& node, std::vector<std::uint16_t>& ids)
{
    ids.push_back(node.getObjectId());
    if (!node.isFolder()) return;
    const auto& folder = static_cast<const PCC::CCatalogFolder&>(node);
    PCC::CCatalogFolder::CIterator it = folder.getIterator();
    while (it.hasNext()) collectIds(*folder.nextChild(it).get(), ids);
}

// What a backup of one folder holds: the entries with their properties and contents.
class CBackupEntry : public SERI::IComplexType {
public:
    // CBackupCatalogue::create() compares with this same text; if the two differ, reading a backup
    // gets nullptr instead of an entry.
    const char* getName() const override { return "TestBackupEntry"; }
    void serialize(SERI::ISerContext& c) override
    {
        // Writing and reading both run through this one function, so the order of the three calls
        // is the layout of the file and stays the same for both directions.
        SERI::stream(c, "EntryName", name);
        SERI::stream(c, "PropertySet", properties);
        SERI::stream(c, "Content", content);
    }
    // A fixed id, and the setter ignores what it is given: the id that matters is the one of the
    // saved entry, which lies in properties under kObjectId.
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    std::string name;
    // Filled from the node's whole property set, so it also carries the entry's old object id,
    // which the restore needs to build its id pairs.
    PARI::CReadParamSet properties;
    CTestProgram content;
};

// The list of one folder's entries and at once the factory that makes them: serialize() hands
// itself to the stream, which asks create() for the objects when it reads. The entries are raw
// pointers owned by this object, so it must not be copied, or they would be deleted twice.
class CBackupCatalogue : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    ~CBackupCatalogue() override
    {
        for (CBackupEntry* entry : entries) delete entry;
    }
    const char* getName() const override { return "TestBackupCatalogue"; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Entries", entries, *this); }
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}
    // The new object passes to the caller; a type name other than that of CBackupEntry gives
    // nullptr.
    SERI::IComplexType* create(const std::string& type) override
    {
        return type == "TestBackupEntry" ? new CBackupEntry : nullptr;
    }
    std::vector<CBackupEntry*> entries;
};

class PatchAnswer : public PLAI::CAccessSynch {};

// Holds the device "Personal" and its root folder, and offers helpers that make a request and
// check its answer. Tests that need the stored state call restart(), which builds the devices anew
// from what lies on disk.
class CPersistenceDeviceTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        createDevices();
        personal = device("Personal");
        top = rootOf(personal);
    }
    void TearDown() override
    {
        // The references to folder and device are dropped before the base class takes the devices
        // down.
        top = {};
        personal = {};
        DeviceTest::TearDown();
    }
    // Lets go of the fixture's references, destroys the devices and fetches device and root again.
    // An EntryPtr or FolderPtr a test took before the call belongs to the earlier tree, so look
    // nodes up by name afterwards.
    void restart()
    {
        top = {};
        personal = {};
        destroyDevices();
        createDevices();
        personal = device("Personal");
        top = rootOf(personal);
    }
    // Makes an entry whose three properties follow from i: for i = 5 the pattern is "pattern 5",
    // the combination number 5 and the thumbnail 48 bytes long. A test can so tell from the number
    // alone what must come back.
    EntryPtr create(const FolderPtr& folder, const std::string& name, int i)
    {
        const Answer made = ask([&](auto* c) {
            personal->createCatalogEntry(name,
                                         properties({property(kPattern, new PARI::CVariant("pattern " + std::to_string(i))),
                                                     property(kCombination, new PARI::CVariant(std::int32_t(i))),
                                                     property(kThumbnail, bytesValue(thumbnailOf(i)))}),
                                         folder.get(), c);
        });
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_EQ(made.kind, Kind::Entry) << name;
        return made.entry;
    }
    void write(const EntryPtr& entry, const std::string& title, std::int32_t version = 3)
    {
        CTestProgram program;
        program.id = 77;
        program.version = version;
        program.title = title;
        // The first stitch value is the title's length, so contents with titles of different
        // length differ here too: "short" gives 5, 1, 2.
        program.stitches = {static_cast<std::int32_t>(title.size()), 1, 2};
        const Answer writer = ask([&](auto* c) { personal->openCatalogEntryWriter(entry.get(), c); });
        // A failing ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(writer.kind, Kind::Writer);
        EXPECT_TRUE(writer.writer->write(program));
    }
    // When the device refuses a reader, the failure is noted and a program as constructed is
    // returned, so the caller's own checks still run without touching a missing reader.
    CTestProgram read(const EntryPtr& entry)
    {
        CTestProgram program;
        const Answer reader = ask([&](auto* c) { personal->openCatalogEntryReader(entry.get(), c); });
        EXPECT_EQ(reader.kind, Kind::Reader) << entry->getName();
        if (reader.kind == Kind::Reader) {
            EXPECT_TRUE(reader.reader->read(program));
        }
        return program;
    }
    EntryPtr entryAt(const FolderPtr& folder, const std::string& name)
    {
        // The node's kind is not checked before the cast: the name must be that of an entry, as it
        // must be that of a folder in folderAt().
        return EntryPtr(static_cast<PCC::CCatalogEntry*>(folder->findChild(name).get()));
    }
    FolderPtr folderAt(const FolderPtr& folder, const std::string& name)
    {
        return FolderPtr(static_cast<PCC::CCatalogFolder*>(folder->findChild(name).get()));
    }

    MMU::CRcPtr<SDDI::ILogicDevice> personal;
    // The root as it was given at the last rootOf() call; the size test fetches it again without a
    // restart to see new sizes.
    FolderPtr top;
};

}  // namespace

// Odd numbers go into the root and even ones into Sub, 25 each. The text of describe() before and
// after the restart covers names, order, ids and properties; contents and thumbnail bytes are
// checked on one entry.
TEST_F(CPersistenceDeviceTest, FiftyEntriesSurviveARestartWithTreePropertiesIdsAndContents)
{
    Observer observer;
    personal->registerObserver(&observer);  // answered to the observer, before the requests that follow
    const Answer sub = ask([&](auto* c) { personal->createFolder("Sub", top.get(), c); });
    ASSERT_EQ(sub.kind, Kind::Folder);
    std::set<std::string> names;
    for (int i = 1; i <= 50; ++i) {
        // The name is asked for the folder that will take the entry, but the set below demands
        // that no name comes twice across both folders.
        const Answer unique = ask([&](auto* c) { personal->makeUniqueName(i % 2 ? top.get() : sub.folder.get(), c); });
        ASSERT_EQ(unique.kind, Kind::EntryName);
        EXPECT_TRUE(names.insert(unique.name).second) << unique.name << " twice";
        const EntryPtr entry = create(i % 2 ? top : sub.folder, unique.name, i);
        write(entry, "program " + std::to_string(i));
        EXPECT_EQ(valueOf(entry, kObjectId), std::to_string(entry->getObjectId()));
    }
    // The 51 are one report for the registration and one for each of the 50 entries. Index 2
    // therefore belongs to entry 2, the first one made in Sub.
    EXPECT_EQ(observer.folders().size(), 51u);
    EXPECT_EQ(observer.folders()[0], "Personal");
    EXPECT_EQ(observer.folders()[2], "Sub");
    for (OXF::OMOSThreadId thread : observer.threads()) {
        // Observers are called on the manager's thread, not on the thread that made the request,
        // so an observer that shares data with the test has to guard it.
        EXPECT_EQ(thread, SDDI::IDeviceMGR::getInstance()->getManagerThread()->getOSThreadId());
    }
    std::vector<std::uint16_t> ids;
    collectIds(*top.get(), ids);
    // The ids are compared over the whole tree, so a folder may not share its id with an entry
    // either.
    EXPECT_EQ(std::set<std::uint16_t>(ids.begin(), ids.end()).size(), ids.size()) << "object ids are unique";
    const std::string before = describe(*top.get());

    restart();
    EXPECT_EQ(describe(*top.get()), before);
    // Sub is in the tree but not in the number: the count takes entries, not folders.
    EXPECT_EQ(SDDI::CSynchronousStorageDeviceCatalog::countEntries(top.get(), true), 50);
    const FolderPtr again = folderAt(top, "Sub");
    PCC::CCatalogFolder::CIterator it = again->getIterator();
    // The first child of Sub is entry 2, the first even number, because the catalogue keeps the
    // order in which entries were made.
    const EntryPtr first(static_cast<PCC::CCatalogEntry*>(again->nextChild(it).get()));
    const CTestProgram program = read(first);
    EXPECT_EQ(program.title, "program 2");
    EXPECT_EQ(program.id, 77);
    EXPECT_EQ(program.version, 3);
    EXPECT_EQ(valueOf(first, kThumbnail), thumbnailOf(2));
    // A unique name is no name of the device, also after a restart.
    const Answer unique = ask([&](auto* c) { personal->makeUniqueName(top.get(), c); });
    // names holds the 50 names given out before the restart; the new one must not be among them
    // although the device was built afresh.
    EXPECT_EQ(names.count(unique.name), 0u);
}

// A listing of the catalogue (the PC tool's directory request) shows each entry with the size
// of its content, also after a restart; an entry without content has size 0.
TEST_F(CPersistenceDeviceTest, EachOpeningOfTheCatalogueGivesTheEntriesTheirContentSizes)
{
    const EntryPtr written = create(top, "written", 1);
    const EntryPtr bare = create(top, "bare", 2);
    write(written, std::string(300, 'x'));
    // Reads the true size from the disk: the content of an entry lies in a file named after its
    // object id, e.g. 12.dat for id 12.
    const auto contentSize = [&](const EntryPtr& entry) {
        return std::filesystem::file_size(root / "PLA/Personal" / (std::to_string(entry->getObjectId()) + ".dat"));
    };
    // The root is fetched again because the sizes are given to the entries when the catalogue is
    // opened.
    top = rootOf(personal);
    // Guards the comparison below: the title alone has 300 characters, so a smaller file would
    // mean that the content never got there.
    ASSERT_GT(contentSize(written), 300u);
    EXPECT_EQ(entryAt(top, "written")->getSize(), contentSize(written));
    EXPECT_EQ(entryAt(top, "bare")->getSize(), 0u);
    write(bare, "short");
    restart();
    // The entry is looked up again in the new tree, for its size and for the id that names its
    // file.
    EXPECT_EQ(entryAt(top, "written")->getSize(), contentSize(entryAt(top, "written")));
    EXPECT_EQ(entryAt(top, "bare")->getSize(), contentSize(entryAt(top, "bare")));
}

TEST_F(CPersistenceDeviceTest, ChangesAreKeptAndRefusalsChangeNothing)
{
    const EntryPtr entry = create(top, "one", 1);
    // A client that takes no entries hears of one all the same.
    Observer noEntries;
    personal->createCatalogEntry("two", properties({property(kPattern, new PARI::CVariant("pattern 2"))}), top.get(), &noEntries);
    // The create above was sent without waiting for its answer. This request is answered after it,
    // so the log line is there when it is looked at.
    rootOf(personal);
    EXPECT_EQ(lines.texts("SDDI"), std::vector<std::string>{"methode nicht implementiert"});
    // The name is taken in the folder, so the create is refused; the rename to "two" below is
    // refused for the same reason. The child list at the end shows that neither left anything
    // behind.
    EXPECT_EQ(ask([&](auto* c) { personal->createCatalogEntry("one", properties({}), top.get(), c); }).kind, Kind::Error);
    EXPECT_EQ(ask([&](auto* c) {
                  personal->changeCatalogEntry(entry.get(), properties({property(PCC::kNodeName, new PARI::CVariant("two"))}), false, c);
              }).kind,
              Kind::Error);
    write(entry, "content");
    Answer changed = ask([&](auto* c) {
        // With false the content is kept, and properties not in the list stay as they were:
        // pattern 1 is still there after the restart while the combination number became 9.
        personal->changeCatalogEntry(entry.get(),
                                     properties({property(PCC::kNodeName, new PARI::CVariant("first")),
                                                 property(kCombination, new PARI::CVariant(std::int32_t(9)))}),
                                     false, c);
    });
    ASSERT_EQ(changed.kind, Kind::Entry);
    EXPECT_EQ(read(entry).title, "content") << "a rename keeps the content";
    // Discarding the content: the entry stays, without content.
    changed = ask([&](auto* c) { personal->changeCatalogEntry(entry.get(), properties({}), true, c); });
    ASSERT_EQ(changed.kind, Kind::Entry);
    // Without content there is nothing to read, and the device answers with an error instead of an
    // empty reader.
    EXPECT_EQ(ask([&](auto* c) { personal->openCatalogEntryReader(entry.get(), c); }).kind, Kind::Error);
    // "two" is an entry, so deleting it as a folder must fail and leave it there; the next line
    // depends on that, as it deletes the same name as an entry.
    EXPECT_EQ(ask([&](auto* c) { personal->deleteFolder("two", top.get(), c); }).kind, Kind::Error);
    EXPECT_EQ(ask([&](auto* c) { personal->deleteCatalogEntry("two", top.get(), c); }).kind, Kind::Success);
    restart();
    EXPECT_EQ(childNames(top), std::vector<std::string>{"first"});
    EXPECT_EQ(valueOf(top->findChild("first"), kCombination), "9");
    EXPECT_EQ(valueOf(top->findChild("first"), kPattern), "pattern 1");
    EXPECT_GT(personal->getTotalSpace(), 0);
    EXPECT_LE(personal->getFreeSpace(), personal->getTotalSpace());
}

// Checks both sides of the rule that a folder must be empty to be deleted, and that neither the
// refusal nor the deletion touches the sibling folder. The restarts show what was really stored.
TEST_F(CPersistenceDeviceTest, AFolderWithOneChildIsNotDeletedAndAnEmptyOneGoesAlone)
{
    const Answer sub = ask([&](auto* c) { personal->createFolder("Sub", top.get(), c); });
    ASSERT_EQ(sub.kind, Kind::Folder);
    ASSERT_EQ(ask([&](auto* c) { personal->createFolder("Other", top.get(), c); }).kind, Kind::Folder);
    const EntryPtr only = create(sub.folder, "only", 1);
    write(only, "kept");
    EXPECT_EQ(ask([&](auto* c) { personal->deleteFolder("Sub", top.get(), c); }).kind, Kind::Error);
    restart();
    // childNames() marks folders with a trailing slash, so these two cannot be mistaken for
    // entries of the same names.
    EXPECT_EQ(childNames(top), (std::vector<std::string>{"Sub/", "Other/"}));
    EXPECT_EQ(childNames(folderAt(top, "Sub")), std::vector<std::string>{"only"});

    // Sub is looked up again, since sub.folder comes from the tree before the restart.
    ASSERT_EQ(ask([&](auto* c) { personal->deleteCatalogEntry("only", folderAt(top, "Sub").get(), c); }).kind, Kind::Success);
    // A deleted folder is answered with Kind::Folder, whereas a deleted entry is answered with
    // Kind::Success.
    EXPECT_EQ(ask([&](auto* c) { personal->deleteFolder("Sub", top.get(), c); }).kind, Kind::Folder);
    restart();
    EXPECT_EQ(childNames(top), std::vector<std::string>{"Other/"});
}

// Runs one start of the device for each way a catalogue file can be spoilt. Each pass writes the
// file afresh from the good bytes, so the folder made at the end of one pass does not disturb the
// next.
TEST_F(CPersistenceDeviceTest, ADamagedCatalogueIsKeptAsideAndTheDeviceStartsEmpty)
{
    create(top, "kept", 1);
    const std::string good = readFile(root / "PLA/Personal/catalog.oba");
    std::string flipped = good;
    // One bit near the end changes while the length stays the same, so the length alone cannot
    // give the damage away.
    flipped[flipped.size() - 3] ^= 0x20;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 5)},
        {"a byte changed", flipped},
        {"no magic", "PLACAT02" + good.substr(8)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        top = {};
        personal = {};
        // The devices must be gone before the file is exchanged; the catalogue is read when they
        // are made again.
        destroyDevices();
        writeFile(root / "PLA/Personal/catalog.oba", c.bytes);
        // Drops the lines of the passes before, so that exactly one error can be asked of this
        // start.
        lines.clear();
        createDevices();
        personal = device("Personal");
        top = rootOf(personal);
        EXPECT_EQ(childNames(top), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(errors("PLA").size(), 1u) << c.what;
        // An empty file has no bytes worth comparing, so the copy kept aside is checked for the
        // other three cases.
        if (!c.bytes.empty()) {
            EXPECT_EQ(readFile(root / "PLA/Personal/catalog.oba.damaged"), c.bytes) << c.what;
        }
        // Starting empty must leave a device that still works, not one that refuses further
        // requests.
        EXPECT_EQ(ask([&](auto* cb) { personal->createFolder("new", top.get(), cb); }).kind, Kind::Folder) << c.what;
    }
}

// Goes through the class that wraps requests and their answers into plain calls: counting, finding
// by a property, changing a folder, opening readers and deleting step by step. At the end it asks
// for a device that does not exist.
TEST_F(CPersistenceDeviceTest, TheWaitingCatalogueCountsFindsAndDeletes)
{
    const Answer sub = ask([&](auto* c) { personal->createFolder("Sub", top.get(), c); });
    // e1 to e4 lie in the root, e5 and e6 in Sub: counting with subfolders gives 6, without them
    // 4.
    for (int i = 1; i <= 6; ++i) create(i <= 4 ? top : sub.folder, "e" + std::to_string(i), i);
    {
        SDDI::CSynchronousStorageDeviceCatalog catalogue("Personal");
        ASSERT_EQ(catalogue.getDevice(), personal.get());
        const FolderPtr found = catalogue.openCatalog();
        EXPECT_EQ(catalogue.countEntries(found.get(), true), 6);
        EXPECT_EQ(catalogue.countEntries(found.get(), false), 4);
        // Value 5 belongs to e5 in Sub, so the search has to go down into subfolders to find it.
        const MMU::CRcPtr<PARI::CParameter> key = property(kCombination, new PARI::CVariant(std::int32_t(5)));
        EXPECT_EQ(catalogue.find(found.get(), key.get())->getName(), "e5");
        const FolderPtr changed =
            catalogue.changeFolder(sub.folder.get(), properties({property(kPattern, new PARI::CVariant("42"))}));
        ASSERT_FALSE(changed.isNull());
        EXPECT_EQ(valueOf(changed, kPattern), "42");
        write(entryAt(found, "e1"), "e1 content");
        CTestProgram program;
        EXPECT_TRUE(catalogue.openReader(entryAt(found, "e1").get())->read(program));
        EXPECT_EQ(program.title, "e1 content");
        // e2 was created but never written, so there is no content and the reader is null.
        EXPECT_TRUE(catalogue.openReader(entryAt(found, "e2").get()).isNull());

        SDDI::CSynchronousStorageDeviceCatalog::CDeleteEntries deletes(catalogue.getDevice(), found.get(), true);
        // Starts at 1 to count the last call, the one that answers false: five times true and once
        // false make six calls for six entries.
        int steps = 1;
        while (deletes.deleteNext()) ++steps;
        EXPECT_EQ(steps, 6);
        EXPECT_EQ(deletes.getFailures(), 0);
        EXPECT_EQ(catalogue.countEntries(found.get(), true), 0);
        // The folder fetched at the start shows the deletions without being opened again.
        EXPECT_EQ(childNames(found), std::vector<std::string>{"Sub/"}) << "folders stay";
    }
    lines.clear();
    SDDI::CSynchronousStorageDeviceCatalog missing("NoSuchDevice");
    EXPECT_TRUE(missing.openCatalog().isNull());
    // A null folder is allowed here and counts as 0.
    EXPECT_EQ(missing.countEntries(missing.openCatalog().get(), true), 0);
    // The catalogue is opened twice, yet the missing device is reported in a single line.
    EXPECT_EQ(errors("SDDI"), std::vector<std::string>{"StorageDevice: NoSuchDevice not available"});
}

// The devices go first and then the manager. The catalogue must then come up empty with one error
// line instead of using a manager that is not there.
TEST_F(CPersistenceDeviceTest, WithoutADeviceManagerTheWaitingCatalogueIsEmpty)
{
    top = {};
    personal = {};
    destroyDevices();
    SDDI::IDeviceMGR::deleteInstance();
    lines.clear();
    SDDI::CSynchronousStorageDeviceCatalog catalogue("Personal");
    EXPECT_TRUE(catalogue.openCatalog().isNull());
    EXPECT_EQ(errors("SDDI"), std::vector<std::string>{SDDI::CSynchronousStorageDeviceCatalog::kNoManagerText});
    // Hands over a new manager so that the clean-up after the test body finds one in place again.
    SDDI::IDeviceMGR::setInstance(new SDD::CDeviceMGR);
}

namespace {

// A client that would wait for the device on the device's own thread.
class WaitsOnTheDevicesThread : public Observer {
public:
    // Building the object is enough to trip the check; no request has to be made through it.
    void logicDeviceSuccess() override { SDDI::CSynchronousStorageDeviceCatalog waiting("Personal"); }
};

using CPersistenceDeviceDeathTest = CPersistenceDeviceTest;

}  // namespace

// The suite has its own name ending in DeathTest because googletest runs such suites before the
// others.
TEST_F(CPersistenceDeviceDeathTest, AWaitingCatalogueOnTheDevicesThreadIsAFailedCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the manager runs a thread
    WaitsOnTheDevicesThread client;
    // The callback comes on another thread, so rootOf() keeps the child process waiting until it
    // has run; without it the statement could end before the check fails. The empty pattern
    // accepts any output.
    EXPECT_DEATH(
        {
            personal->registerObserver(&client);
            rootOf(personal);
        },
        "");
}

// Walk the device, one catalogue file per folder into the backup folder, erase, restore from
// the files, patch the object ids that changed.
TEST_F(CPersistenceDeviceTest, BackupEraseRestoreAndPatchTheObjectIds)
{
    const Answer sub = ask([&](auto* c) { personal->createFolder("Sub", top.get(), c); });
    // e1 to e3 lie in the root, e4 and e5 in Sub, so the backup has to go below the root to be
    // complete.
    for (int i = 1; i <= 5; ++i) write(create(i <= 3 ? top : sub.folder, "e" + std::to_string(i), i), "content " + std::to_string(i));
    const std::string before = describe(*top.get());
    // The storage handler at the end of the test needs a class catalogue in the data root, without
    // which it could neither store nor load.
    testing_support::writeFile(root / "ClassCatalog.oba", persistence_testing::fixtureCatalogue());

    // Backup.
    std::vector<FolderPtr> folders{top};
    // Goes by index because folders found on the way are appended to the same vector, which may
    // move its elements. The loop ends when no folder adds another.
    for (std::size_t f = 0; f < folders.size(); ++f) {
        CBackupCatalogue backup;
        PCC::CCatalogFolder::CIterator it = folders[f]->getIterator();
        while (it.hasNext()) {
            const PCC::CCatalogFolder::CNodePtr child = folders[f]->nextChild(it);
            if (child->isFolder()) {
                // A subfolder is not saved as an entry of its parent; it is queued and gets a file
                // of its own.
                folders.emplace_back(static_cast<PCC::CCatalogFolder*>(child.get()));
                continue;
            }
            auto* entry = new CBackupEntry;
            entry->name = child->getName();
            entry->properties.addAll(child->getProperties());
            EXPECT_TRUE(ask([&](auto* c) { personal->openCatalogEntryReader(static_cast<PCC::CCatalogEntry*>(child.get()), c); })
                            .reader->read(entry->content));
            // From here on the backup owns the entry and deletes it at the end of the pass.
            backup.entries.push_back(entry);
        }
        // The file is named after the folder alone, so the folders of one backup need different
        // names.
        SERI::CTextFileOutput out("PC_CARD/Backup/" + folders[f]->getName() + ".bin", SERI::kFormatBinary);
        ASSERT_TRUE(out.isOK());
        out.streamComplexType(backup);
        EXPECT_EQ(out.getState(), 1);
    }

    // Erase.
    {
        SDDI::CSynchronousStorageDeviceCatalog catalogue("Personal");
        // Deletes entries and leaves the folders, so the pointers in folders still serve as
        // targets for the restore.
        SDDI::CSynchronousStorageDeviceCatalog::CDeleteEntries deletes(catalogue.getDevice(), top.get(), true);
        while (deletes.deleteNext()) {
        }
        EXPECT_EQ(catalogue.countEntries(top.get(), true), 0);
    }

    // Restore, collecting the ids that changed.
    PLAI::IStorageHandler::CIdPairs pairs;
    for (const FolderPtr& folder : folders) {
        CBackupCatalogue backup;
        SERI::CTextFileInput in("PC_CARD/Backup/" + folder->getName() + ".bin", SERI::kFormatBinary);
        in.streamComplexType(backup);
        // The state is checked before the loop: a file that did not read could leave too few
        // entries, and the loop would pass over them silently.
        ASSERT_EQ(in.getState(), 1);
        for (CBackupEntry* saved : backup.entries) {
            const Answer made = ask(
                [&](auto* c) { personal->createCatalogEntry(saved->name, MMU::CRcPtr<SDDI::CEntryProperties>(new SDDI::CEntryProperties(saved->properties)), folder.get(), c); });
            ASSERT_EQ(made.kind, Kind::Entry);
            EXPECT_TRUE(ask([&](auto* c) { personal->openCatalogEntryWriter(made.entry.get(), c); }).writer->write(saved->content));
            // The saved properties still hold the id from before the erase, although the device
            // gave the new entry another one.
            const std::string oldId = std::to_string(saved->properties.getById(kObjectId)->getValue(PARI::CParameter::Temp, true)->getLong());
            const std::string newId = valueOf(made.entry, kObjectId);
            if (oldId != newId) pairs.emplace_back(std::stoi(oldId), std::stoi(newId));
        }
    }
    // All five ids differ, so the ids of erased entries were not handed out again, nor was the
    // saved id taken over from the properties.
    EXPECT_EQ(pairs.size(), 5u) << "every restored entry has a new id";
    EXPECT_EQ(SDDI::CSynchronousStorageDeviceCatalog::countEntries(top.get(), true), 5);
    // Names and properties are back, but the lines of describe() contain the ids and so cannot be
    // equal.
    EXPECT_NE(describe(*top.get()), before);
    EXPECT_EQ(read(entryAt(folderAt(top, "Sub"), "e5")).title, "content 5");
    EXPECT_EQ(valueOf(entryAt(top, "e2"), kThumbnail), thumbnailOf(2));

    // The stored objects that referred to the old ids follow.
    persistence_testing::CTestCfg stored(pairs[0].first);
    stored.speed = 5;
    auto* thread = startedThread("PLA");
    {
        PLA::CStorageHandler handler(thread);
        PLAI::CAccessSynch storedSynch;
        handler.storeObject(stored, &storedSynch);
        // The object must be in the archive before the patch is asked for, or there would be
        // nothing to move.
        ASSERT_EQ(storedSynch.wait(), 1);
        PLAI::CAccessSynch patched;
        handler.patchObjectIds(PLAI::IStorageHandler::kPropertyStream, pairs, &patched);
        EXPECT_EQ(patched.wait(), 1);
        // Asks under the new id: finding speed 5 there shows that the record moved with its
        // contents.
        persistence_testing::CTestCfg moved(pairs[0].second);
        EXPECT_TRUE(handler.loadObject(moved));
        EXPECT_EQ(moved.speed, 5);
    }
}
