// The device manager's devices and the folder devices of the memory card: look-up and the
// list of devices, the mirrored trees with their filters, and changes that reach the disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "DeviceTesting.h"
#include "persistence/SDDI/CDeviceEnumerator.h"

using namespace device_testing;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Carries the device list from the thread that delivers it to the test thread that waits for it;
// the lock guards both results.
class Devices : public SDDI::IDeviceNotificationCB {
public:
    void deviceNotificationReceiveDeviceList(SDDI::CDeviceEnumerator* devices) override
    {
        // Each name is followed by a semicolon, so one comparison checks names, order and number
        // together, as in "PC_CARD;PC_CARD/Backup;".
        std::string text;
        while (devices->hasNext()) text += devices->next()->getName() + ";";
        // The receiver owns the enumerator and has to delete it once it is read out.
        delete devices;
        std::lock_guard lock(m_lock);
        m_names = text;
        m_thread = OXF::getOSFactory()->getCurrentThreadId();
        // Notified with the lock still held: the waiter cannot return from await, and so cannot
        // destroy this object, before the notification is done.
        m_done.notify_all();
    }
    void deviceNotificationOnActivated(SDDI::ILogicDevice*) override {}
    void deviceNotificationOnPassivated(SDDI::ILogicDevice*) override {}
    void deviceNotificationReceiveDevice(SDDI::ILogicDevice*) override {}

    // Blocks until names have arrived and passes the delivering thread out through the parameter.
    // The predicate also covers a list that came before the wait began. After ten seconds without
    // one the result is empty, so the test fails instead of hanging.
    std::string await(OXF::OMOSThreadId& thread)
    {
        std::unique_lock lock(m_lock);
        m_done.wait_for(lock, std::chrono::seconds(10), [&] { return !m_names.empty(); });
        thread = m_thread;
        return m_names;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    std::string m_names;
    OXF::OMOSThreadId m_thread = 0;
};

class CWin32FsDeviceTest : public DeviceTest {
protected:
    // Reads the file straight from the disk under the entry's present name, past the device; it
    // fits only entries at the top of the card.
    std::string onCard(const EntryPtr& entry) { return readFile(root / "EBY_PC_CARD" / entry->getName()); }
};

}  // namespace

TEST_F(CWin32FsDeviceTest, DevicesAreListedInRegistrationOrderAndFoundOnTheStorageThread)
{
    createDevices();
    Devices devices;
    OXF::OMOSThreadId thread = 0;
    SDDI::IDeviceMGR::getInstance()->getKnownDevices(&devices);
    // The await call has to come before the thread check below, because it is what fills in the
    // thread.
    EXPECT_EQ(devices.await(thread),
              "PC_CARD;PC_CARD/Backup;EBY_PC_CARD;STITCH_PC_CARD;EmbroideryUserDesigns;MyDesign;Personal;MyCombination;");
    const OXF::OMOSThreadId storage = SDDI::IDeviceMGR::getInstance()->getManagerThread()->getOSThreadId();
    EXPECT_EQ(thread, storage);
    EXPECT_EQ(device("PC_CARD/Backup")->getName(), "PC_CARD/Backup");
    // Look-up is case-sensitive: PC_CARD is registered, yet pc_card gives null.
    EXPECT_TRUE(device("pc_card").isNull());
    EXPECT_TRUE(device("mydesign").isNull());
    // A device's name need not be its path: MyDesign lies below EmbroideryUserDesigns, Personal
    // and MyCombination below PLA.
    for (const char* folder : {"PC_CARD/Backup", "EBY_PC_CARD", "STITCH_PC_CARD", "EmbroideryUserDesigns/MyDesign", "PLA/Personal",
                               "PLA/MyCombination"}) {
        EXPECT_TRUE(std::filesystem::is_directory(root / folder)) << folder;
    }
    EXPECT_TRUE(std::filesystem::exists(root / "PLA/Personal/catalog.oba"));
}

TEST_F(CWin32FsDeviceTest, FolderDevicesMirrorTheirFoldersThroughTheirFilters)
{
    std::filesystem::create_directories(root / "PC_CARD/Designs");
    std::filesystem::create_directories(root / "EBY_PC_CARD/Sub");
    // The names are picked for the filters: notes.txt shows up on PC_CARD while d.txt is dropped
    // on EBY_PC_CARD, c.EXP passes despite its capitals, and .hidden is left out.
    for (const char* file : {"PC_CARD/a.exp", "PC_CARD/B.dst", "PC_CARD/notes.txt", "PC_CARD/.hidden", "PC_CARD/Designs/x.exp",
                             "EBY_PC_CARD/c.EXP", "EBY_PC_CARD/d.txt", "EBY_PC_CARD/Sub/e.dst", "outside.exp"}) {
        writeFile(root / file, file);
    }
    // The link has an acceptable name but points outside the device's folder, so its absence from
    // the list below shows that it is not mirrored.
    std::filesystem::create_symlink(root / "outside.exp", root / "PC_CARD/link.exp");
    createDevices();

    const FolderPtr card = rootOf(device("PC_CARD"));
    EXPECT_EQ(card->getName(), "PC_CARD");
    // The order ignores case and mixes files with folders: a.exp precedes B.dst, which precedes
    // Backup because the dot sorts before the letter a. Backup was not made above; creating the
    // devices makes it.
    EXPECT_EQ(childNames(card), (std::vector<std::string>{"a.exp", "B.dst", "Backup/", "Designs/", "notes.txt"}));
    EXPECT_EQ(childNames(card, PCC::kNodeName, false),
              (std::vector<std::string>{"notes.txt", "Designs/", "Backup/", "B.dst", "a.exp"}));
    // The cast is unchecked and holds only because Designs is known to be a folder.
    const FolderPtr designs(static_cast<PCC::CCatalogFolder*>(card->findChild("Designs").get()));
    EXPECT_EQ(childNames(designs), std::vector<std::string>{"x.exp"});
    const FolderPtr eby = rootOf(device("EBY_PC_CARD"));
    // The extension filter applies to files only, so Sub stays although it has no extension.
    EXPECT_EQ(childNames(eby), (std::vector<std::string>{"c.EXP", "Sub/"}));
    EXPECT_EQ(childNames(FolderPtr(static_cast<PCC::CCatalogFolder*>(eby->findChild("Sub").get()))),
              std::vector<std::string>{"e.dst"});

    // Opened again after the disk changed: kept nodes keep their ids, new ones get new ids.
    const std::uint16_t aId = card->findChild("a.exp")->getObjectId();
    std::filesystem::remove(root / "PC_CARD/notes.txt");
    writeFile(root / "PC_CARD/z.exp", "z");
    // Asking for the root again reads the folder anew but yields the same object, so the older
    // pointer sees notes.txt gone and z.exp added.
    const FolderPtr again = rootOf(device("PC_CARD"));
    EXPECT_EQ(again.get(), card.get());
    EXPECT_EQ(childNames(card), (std::vector<std::string>{"a.exp", "B.dst", "Backup/", "Designs/", "z.exp"}));
    EXPECT_EQ(card->findChild("a.exp")->getObjectId(), aId);
    EXPECT_NE(card->findChild("z.exp")->getObjectId(), aId);
    EXPECT_EQ(valueOf(card->findChild("a.exp"), PCC::kNodeReadOnly), "0");
    // Mode bits do not keep root from writing, so the read-only check makes sense only for other
    // users.
    if (::geteuid() != 0) {
        ::chmod((root / "PC_CARD/a.exp").c_str(), 0444);
        // Called for its effect alone: the existing node picks up the new mode.
        rootOf(device("PC_CARD"));
        EXPECT_TRUE(card->findChild("a.exp")->isReadOnly());
    }
    // Both are the free space of the file system (which other programs change meanwhile).
    const double free = device("EBY_PC_CARD")->getFreeSpace();
    const double total = device("EBY_PC_CARD")->getTotalSpace();
    EXPECT_GT(free, 0);
    EXPECT_NEAR(free, total, total / 100);
}

TEST_F(CWin32FsDeviceTest, ChangesThroughTheDeviceReachTheDisk)
{
    createDevices();
    const MMU::CRcPtr<SDDI::ILogicDevice> eby = device("EBY_PC_CARD");
    const FolderPtr top = rootOf(eby);
    Answer made = ask([&](auto* c) { eby->createCatalogEntry("new.exp", properties({}), top.get(), c); });
    // An assertion that stops the test, since the entry is used in all the steps that follow.
    ASSERT_EQ(made.kind, Kind::Entry);
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "EBY_PC_CARD/new.exp"));

    CTestProgram program;
    program.title = "leaf";
    program.stitches = {1, 2, 3};
    const Answer writer = ask([&](auto* c) { eby->openCatalogEntryWriter(made.entry.get(), c); });
    ASSERT_EQ(writer.kind, Kind::Writer);
    EXPECT_TRUE(writer.writer->write(program));
    {
        // A store that cannot be put in place is a failure, and the stored entry stays.
        CTestProgram other = program;
        other.title = "lost";
        // Named so that it lives to the end of the block; the reader and the rename below run
        // without it.
        const testing_support::NoRoomForFiles full;
        EXPECT_FALSE(writer.writer->write(other));
    }
    const Answer reader = ask([&](auto* c) { eby->openCatalogEntryReader(made.entry.get(), c); });
    ASSERT_EQ(reader.kind, Kind::Reader);
    CTestProgram back;
    EXPECT_TRUE(reader.reader->read(back));
    // The title is still "leaf", not "lost", which proves that the failed write left the earlier
    // program whole.
    EXPECT_EQ(back.title, "leaf");
    EXPECT_EQ(back.stitches, program.stitches);

    // 76 renames with the flag clear; with discard the properties stay and the file goes.
    Answer changed = ask([&](auto* c) {
        eby->changeCatalogEntry(made.entry.get(), properties({property(PCC::kNodeName, new PARI::CVariant("Renamed.exp"))}),
                                false, c);
    });
    ASSERT_EQ(changed.kind, Kind::Entry);
    EXPECT_EQ(changed.entry->getName(), "Renamed.exp");
    EXPECT_FALSE(std::filesystem::exists(root / "EBY_PC_CARD/new.exp"));
    // Read under the new name, so the content moved along with the rename.
    EXPECT_FALSE(onCard(changed.entry).empty());
    changed = ask([&](auto* c) {
        eby->changeCatalogEntry(made.entry.get(), properties({property(18, new PARI::CVariant("pattern"))}), true, c);
    });
    ASSERT_EQ(changed.kind, Kind::Entry);
    EXPECT_EQ(valueOf(changed.entry, 18), "pattern");
    EXPECT_FALSE(std::filesystem::exists(root / "EBY_PC_CARD/Renamed.exp"));

    const Answer folder = ask([&](auto* c) { eby->createFolder("Folder", top.get(), c); });
    ASSERT_EQ(folder.kind, Kind::Folder);
    EXPECT_TRUE(std::filesystem::is_directory(root / "EBY_PC_CARD/Folder"));
    const Answer deleted = ask([&](auto* c) { eby->deleteFolder("Folder", top.get(), c); });
    EXPECT_EQ(deleted.kind, Kind::Folder);
    EXPECT_EQ(deleted.folder.get(), top.get()) << "the answer is the parent";
    EXPECT_FALSE(std::filesystem::exists(root / "EBY_PC_CARD/Folder"));
    // The entry outlived its file, which the discard removed, and deleting it by name still
    // succeeds.
    EXPECT_EQ(ask([&](auto* c) { eby->deleteCatalogEntry("Renamed.exp", top.get(), c); }).kind, Kind::Success);
    EXPECT_EQ(childNames(top), std::vector<std::string>{});
}

TEST_F(CWin32FsDeviceTest, NamesThatCouldLeaveTheFolderAreRefused)
{
    createDevices();
    const MMU::CRcPtr<SDDI::ILogicDevice> card = device("PC_CARD");
    const FolderPtr top = rootOf(card);
    // Covers climbing out, absolute paths, both kinds of separator, drive prefixes, characters
    // such as | and ?, the empty name and a leading dot.
    for (const char* name : {"..", "../x.exp", "/etc/x.exp", "a\\b.exp", "C:x.exp", "a|b.exp", "", ".hidden", "a?.exp"}) {
        // Cleared for each name, so the count of two below is one error from each of the two
        // refused calls.
        lines.clear();
        EXPECT_EQ(ask([&](auto* c) { card->createCatalogEntry(name, properties({}), top.get(), c); }).kind, Kind::Error) << name;
        EXPECT_EQ(ask([&](auto* c) { card->createFolder(name, top.get(), c); }).kind, Kind::Error) << name;
        EXPECT_EQ(errors("SDD").size(), 2u) << name;
    }
    // From PC_CARD, "../x.exp" would have landed here.
    EXPECT_FALSE(std::filesystem::exists(root / "x.exp"));
    EXPECT_FALSE(std::filesystem::exists(base / "x.exp"));
    EXPECT_EQ(childNames(top), std::vector<std::string>{"Backup/"});

    // The filter of the embroidery card; a node of another device; a name taken.
    const MMU::CRcPtr<SDDI::ILogicDevice> eby = device("EBY_PC_CARD");
    const FolderPtr designs = rootOf(eby);
    EXPECT_EQ(ask([&](auto* c) { eby->createCatalogEntry("notes.txt", properties({}), designs.get(), c); }).kind, Kind::Error);
    // The parent folder belongs to PC_CARD, so the other device refuses it.
    EXPECT_EQ(ask([&](auto* c) { eby->createFolder("Sub", top.get(), c); }).kind, Kind::Error);
    EXPECT_EQ(ask([&](auto* c) { card->createFolder("Backup", top.get(), c); }).kind, Kind::Error);
    // The order matters: once the folder is gone, the next call finds nothing called Backup, and
    // the last check can expect a single child.
    EXPECT_EQ(ask([&](auto* c) { card->deleteFolder("Backup", top.get(), c); }).kind, Kind::Folder);
    EXPECT_EQ(ask([&](auto* c) { card->deleteCatalogEntry("Backup", top.get(), c); }).kind, Kind::Error);

    // A name of 255 bytes is the longest a device takes.
    const std::string longest(255, 'n');
    EXPECT_EQ(ask([&](auto* c) { card->createFolder(longest, top.get(), c); }).kind, Kind::Folder);
    // One byte more, 256 in all, is refused for folders and entries alike, and neither attempt
    // leaves a node in the tree.
    EXPECT_EQ(ask([&](auto* c) { card->createFolder(longest + "n", top.get(), c); }).kind, Kind::Error);
    EXPECT_EQ(ask([&](auto* c) { card->createCatalogEntry(longest + "n", properties({}), top.get(), c); }).kind, Kind::Error);
    EXPECT_EQ(childNames(top), (std::vector<std::string>{longest + "/"}));
}
