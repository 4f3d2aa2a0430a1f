// The storage writes of the data exchange in a running system, over a real loopback socket,
// on folder devices of a temporary data root, a small card whose space and writes the test
// sets, and a device of stored objects: storing files and folders, deleting them, writing
// stored objects back, and a design handed over for stitching out.
#include "machine/ADX/AdxTesting.h"

#include <atomic>
#include <filesystem>

#include "messaging/MSBI/CMsgEbyLoadStitchData.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/MsgKinds.h"
#include "parameters/PARI/CReadParamSet.h"
#include "persistence/FSAI/IReader.h"
#include "support/FileAccessTesting.h"

using namespace adx_testing;
namespace fs = std::filesystem;

namespace {

using Kind = SDDI::CDeviceAnswer::EKind;

// A request whose frame carries the bytes behind its items.
std::string withPayload(const std::string& name, const ADX::CBody& body, const std::string& payload)
{
    // By the way parseFrame takes frames apart, the content is the name's length, the name, the
    // body's length and the body.
    const std::string content = ADX::makeContent(name, body);
    // The header's length counts the payload too, for parseFrame expects it to be the frame size
    // less 8. The payload has no length of its own: it is whatever follows the body.
    return ADX::frameHeader(content.size() + payload.size()) + content + payload;
}
// Builds a StoreFile request. An empty bitmap or designInfo leaves its item out altogether, so
// this helper cannot send an item with an empty value.
std::string storeFile(const std::string& path, const std::string& bytes, const std::string& bitmap = "",
                      const std::string& designInfo = "")
{
    ADX::CBody body;
    body.text("Path", path);
    if (!bitmap.empty()) body.text("Bitmap", bitmap);
    if (!designInfo.empty()) body.text("DesignInfo", designInfo);
    return withPayload("StoreFile", body, bytes);
}
// A request with a path and no payload, used for LoadFile, DeleteFile and DeleteFolder. The path
// goes out unchanged, so a test can send odd separators, cases or "..".
std::string writePathRequest(const char* command, const std::string& path)
{
    return request(command, ADX::CBody().text("Path", path));
}
std::string bytesOf(const PCC::CCatalogNode& node, std::int32_t id)
{
    // Kept in a local because getValue hands out a plain pointer, which is used until the bytes
    // have been copied.
    const MMU::CRcPtr<PARI::CParameter> property = node.getProperty(id);
    const PARI::CVariant* value = property.isNull() ? nullptr : property->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || !value->isByteArray()) return "<none>";
    // The size is given explicitly because the bytes may contain zeros, at which a string made
    // from the pointer alone would end.
    return std::string(reinterpret_cast<const char*>(value->getByteArray().getConstData()), value->getByteArray().getSize());
}

// A memory card whose free space the test sets and whose writes it can make fail.
class CSmallCard : public SDDWin32::CWin32FsDevice {
public:
    // The card's folder is SMALL_CARD below the data root; addDevices makes it before the device.
    CSmallCard(const fs::path& root, OXF::OMThread* thread) : CWin32FsDevice("SMALL_CARD", "SMALL_CARD", root, nullptr, thread) {}
    // Called here while free, failWrites and the overrides still exist. In the base destructor a
    // virtual call would no longer reach this class.
    ~CSmallCard() override { endRequests(); }
    double getFreeSpace() override { return free.load(); }

    // Both settings are atomic because the test changes them while the system's threads are
    // running. The large default keeps space from mattering until a test lowers it.
    std::atomic<double> free{1e9};
    std::atomic<bool> failWrites{false};

protected:
    // Refuses at the first write without touching the data, so the store fails only after the
    // space check has passed.
    class CFailingWriter : public SDDI::CDeviceCatalogWriter {
    public:
        bool write(SERI::ISerializable&) override { return false; }
    };
    // The choice is made when the writer is made: changing failWrites later does not affect a
    // writer already handed out.
    MMU::CRcPtr<SDDI::CDeviceCatalogWriter> makeWriter(const PCC::CCatalogEntry& entry) override
    {
        if (failWrites) return MMU::CRcPtr<SDDI::CDeviceCatalogWriter>(new CFailingWriter);
        return CWin32FsDevice::makeWriter(entry);
    }
};

// The embroidery side: takes each design handed over and reads it, or lets it go unread.
class CDesignReceiver : public MSBI::CMsgHandler {
public:
    std::string getName() const override { return "TESTEBY"; }
    // Notes the entry's name and colours first, so they are recorded even when the design is then
    // left unread.
    void onMsgEbyLoadStitchData(const MSBI::CMsgEbyLoadStitchData& load) override
    {
        // Held until the handler returns. The test takes the same lock before it compares, so it
        // cannot see a half-filled design or an extra that is not yet set.
        std::lock_guard lock(m_lock);
        layer = load.getEntry().isNull() ? "<none>" : load.getEntry()->getName();
        colours = load.getEntry().isNull() ? "<none>" : bytesOf(*load.getEntry().get(), 79);
        // Returns without a single read, which is the case the test expects to be answered with
        // 25.
        if (!reads) return;
        FSAI::IReader& reader = *load.getReader().get();
        // Smaller than the design on purpose: 20,004 bytes take at least 21 reads, so the pieces
        // have to join up without a gap.
        char piece[1000];
        for (std::int32_t got = reader.read(piece, sizeof piece); got > 0; got = reader.read(piece, sizeof piece)) {
            design.append(piece, static_cast<std::size_t>(got));
        }
        // A second reading finds nothing more.
        extra = reader.read(piece, sizeof piece);
    }

    bool reads = true;
    std::mutex m_lock;
    // Only ever appended to. A second design read by the same receiver would follow the first one
    // here.
    std::string design;
    std::string layer;
    std::string colours;
    // Starts at -1, so that the expected 0 proves that the reading after the end took place.
    std::int32_t extra = -1;
};

class AdxStorageWriteTest : public AdxSystemTest {
protected:
    void SetUp() override
    {
        // The base starts the system and its devices first; the files below are then put into the
        // folders of devices that already exist.
        AdxSystemTest::SetUp();
        fs::create_directories(root / "PC_CARD/Designs/Old");
        fs::create_directories(root / "EBY_PC_CARD/Full");
        testing_support::writeFile(root / "PC_CARD/Designs/Abc.Exp", "abc");
        testing_support::writeFile(root / "EBY_PC_CARD/Full/in.exp", "in");
        // A file directly in the card's root, for the requests that name a file where a folder is
        // expected.
        testing_support::writeFile(root / "EBY_PC_CARD/top.exp", "top");
        // Lies beside the device folders, not in one. Paths with ".." or without a device name aim
        // at it, and its text shows whether one got through.
        testing_support::writeFile(root / "outside.exp", "outside");
    }
    void TearDown() override
    {
        // Done before the base takes the system down, and for every test, including those that
        // never subscribed.
        receiver.unsubscribe();
        AdxSystemTest::TearDown();
    }
    // Called from addManagers, before the bus and the data exchange are added, so these devices
    // are registered when the first request arrives.
    void addDevices(SDDI::IDeviceMGR& manager) override
    {
        objects = new CObjectDevice("TESTOBJ", manager.getManagerThread());
        // The object DESIGN gets b (307 = 5), A (43 = 2) and a folder sub with deep (43 = 7). The
        // one upper-case name and the inner folder serve the matching of names in StoreObject.
        const MMU::CRcPtr<PCC::CCatalogFolder> design = objects->addObject("DESIGN", 12);
        CObjectDevice::addItem(*design.get(), "b", 307, 5);
        CObjectDevice::addItem(*design.get(), "A", 43, 2);
        const MMU::CRcPtr<PCC::CCatalogFolder> inner(new PCC::CCatalogFolder("sub"));
        CObjectDevice::addItem(*inner.get(), "deep", 43, 7);
        design->addChild(PCC::CCatalogFolder::CNodePtr(inner.get()));
        // An entry directly in the root, thus not a folder: StoreObject must refuse it as an
        // object.
        PCC::CCatalogFolder::CNodePtr entry(new PCC::CCatalogEntry("Entry"));
        objects->rootFolder()->addChild(entry);
        keep(manager, objects);
        fs::create_directories(root / "SMALL_CARD");
        small = new CSmallCard(root, manager.getManagerThread());
        keep(manager, small);
    }
    // The node of the device at the path ("" for the root); null when there is none.
    MMU::CRcPtrConst<PCC::CCatalogNode> node(const std::string& deviceName, const std::string& path)
    {
        const MMU::CRcPtr<SDDI::ILogicDevice> device = findDevice(deviceName);
        MMU::CRcPtr<PCC::CCatalogFolder> top;
        // Asks the device for its catalogue rather than looking at the disk, so the tests see what
        // the device itself reports. The counted pointer in top keeps the folder while it is
        // searched.
        EXPECT_EQ(askDevice([&](SDDI::ILogicDeviceClientCB* c) { device->openCatalog(c); }, &top), Kind::Folder);
        if (top.isNull()) return {};
        return path.empty() ? MMU::CRcPtrConst<PCC::CCatalogNode>(top.get()) : nodeBelow(*top.get(), path);
    }
    static MMU::CRcPtrConst<PCC::CCatalogNode> nodeBelow(const PCC::CCatalogFolder& top, const std::string& path)
    {
        // Takes one name per call: "Designs/NEW.EXP" looks up "Designs", then calls itself with
        // "NEW.EXP". Without a slash, substr up to npos is the whole rest, and that child is the
        // result.
        const std::size_t slash = path.find('/');
        const PCC::CCatalogFolder::CNodePtr child = top.findChild(path.substr(0, slash));
        if (child.isNull() || slash == std::string::npos) return MMU::CRcPtrConst<PCC::CCatalogNode>(child.get());
        // A file in the middle of the path gives null. The cast below relies on this check.
        if (!child->isFolder()) return {};
        return nodeBelow(static_cast<const PCC::CCatalogFolder&>(*child.get()), path.substr(slash + 1));
    }
    // The properties of a stored object's entry as XML.
    std::string propertiesOf(const PCC::CCatalogNode& entry)
    {
        // Uses the same class that builds the XML of the changes in the tests, so the two texts
        // can be compared directly.
        PARI::CReadParamSet set(entry.getProperties());
        std::string xml;
        set.toXml(xml);
        return xml;
    }

    // Plain pointers: the devices list of the base holds both devices until TearDown clears it.
    CObjectDevice* objects = nullptr;
    CSmallCard* small = nullptr;
    CDesignReceiver receiver;
};

TEST_F(AdxStorageWriteTest, AStoredFileHoldsExactlyTheBytesBehindTheItemsAndItsProperties)
{
    std::string bytes = testing_support::textBytes(300000, 7);
    // Ends the file with a zero, the four bytes that start a frame, and 0xFF. A receiver that
    // looked for a mark or a terminator instead of counting would cut the file short.
    bytes += std::string("\0\xAA\x77\x23\x55\xFF", 6);
    // The length is spelled out because the zero inside would otherwise end the string after
    // "png".
    const std::string bitmap("png\0\x89PNG", 8);
    const std::string colours("\x01\x02\x00\x03", 4);
    // Backslashes separate the path as slashes do. The new file's name is stored in upper case,
    // while the existing folder Designs keeps its own spelling.
    EXPECT_EQ(ask(storeFile("PC_CARD\\Designs\\new.exp", bytes, bitmap, colours)), statusFrame(true, 0));
    EXPECT_EQ(testing_support::readFile(root / "PC_CARD/Designs/NEW.EXP"), bytes);
    const MMU::CRcPtrConst<PCC::CCatalogNode> stored = node("PC_CARD", "Designs/NEW.EXP");
    ASSERT_FALSE(stored.isNull());
    // The Bitmap item ends up in property 44 and DesignInfo in property 79, byte for byte, zeros
    // included.
    EXPECT_EQ(bytesOf(*stored.get(), 44), bitmap);
    EXPECT_EQ(bytesOf(*stored.get(), 79), colours);
    EXPECT_TRUE(stored->hasProperty(78));
    EXPECT_FALSE(stored->isReadOnly());
    // It loads back as it was sent, with its colours.
    const Reply loaded = parseFrame(ask(writePathRequest("LoadFile", "PC_CARD/Designs/new.exp")));
    EXPECT_EQ(loaded.payload, bytes);
    EXPECT_EQ(loaded.value("DesignInfo"), colours);

    // An empty file, into the root; thumbnail and colours of exactly 65,535 bytes.
    EXPECT_EQ(ask(storeFile("PC_CARD/empty.exp", "")), statusFrame(true, 0));
    EXPECT_EQ(testing_support::readFile(root / "PC_CARD/EMPTY.EXP"), "");
    // The longest value that is accepted for either item; the next test sends one byte more and is
    // refused.
    const std::string longest = testing_support::textBytes(65535, 3);
    EXPECT_EQ(ask(storeFile("PC_CARD/long.exp", "x", longest, longest)), statusFrame(true, 0));
    EXPECT_EQ(bytesOf(*node("PC_CARD", "LONG.EXP").get(), 44), longest);
    EXPECT_EQ(bytesOf(*node("PC_CARD", "LONG.EXP").get(), 79), longest);
    // No hidden temporary file stays behind.
    for (const auto& file : fs::recursive_directory_iterator(root / "PC_CARD")) {
        EXPECT_NE(file.path().filename().string()[0], '.') << file.path();
    }
}

TEST_F(AdxStorageWriteTest, StoreFileRefusesWhatItMustNotWrite)
{
    // The root user is not held back by permission bits, so the locked folder is tried only when
    // the test runs as another user.
    if (::geteuid() != 0) fs::create_directories(root / "PC_CARD/Locked");
    const std::string tooLong(65536, 'b');
    // Each frame must fail with its code: 14 for a name already taken in any case, 17 for a parent
    // that is missing or is a file, 29 for an unusable last name or an item that is too long, 20
    // for an unknown device, 21 for an empty device name and 0 without a path. As a parent ".."
    // gives 17, as the last name 29.
    const struct {
        std::string frame;
        std::int32_t code;
    } failures[] = {
        {storeFile("PC_CARD/Designs/ABC.exp", "new"), 14},   // a file of that name in another case
        {storeFile("PC_CARD/designs/old", "new"), 14},       // a folder of that name
        {storeFile("PC_CARD/Missing/x.exp", "new"), 17},
        {storeFile("PC_CARD/Designs/Abc.Exp/x.exp", "new"), 17},
        {storeFile("PC_CARD/../outside.exp", "new"), 17},
        {storeFile("PC_CARD/Designs/..", "new"), 29},
        {storeFile("PC_CARD/", "new"), 29},
        {storeFile("PC_CARD/a|b.exp", "new"), 29},
        {storeFile("PC_CARD/x.exp", "new", tooLong), 29},
        {storeFile("PC_CARD/x.exp", "new", "", tooLong), 29},
        {storeFile("/outside.exp", "new"), 21},
        {storeFile("NOCARD/x.exp", "new"), 20},
        {storeFile("EBY_PC_CARD/notes.txt", "new"), 17},   // the card keeps designs only
        {withPayload("StoreFile", ADX::CBody().text("Bitmap", "b"), "new"), 0},
    };
    // Only the first 60 bytes are printed on a failure, since two of the frames carry more than
    // 65,536 bytes.
    for (const auto& f : failures) EXPECT_EQ(ask(f.frame), statusFrame(false, f.code)) << testing::PrintToString(f.frame.substr(0, 60));
    EXPECT_EQ(testing_support::readFile(root / "PC_CARD/Designs/Abc.Exp"), "abc");
    EXPECT_EQ(testing_support::readFile(root / "outside.exp"), "outside");
    // Looks for the upper-case name, the one a successful store would have given the file.
    EXPECT_FALSE(fs::exists(root / "PC_CARD/X.EXP"));
    EXPECT_FALSE(fs::exists(root / "EBY_PC_CARD/NOTES.TXT"));

    if (::geteuid() != 0) {
        fs::permissions(root / "PC_CARD/Locked", fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_EQ(ask(storeFile("PC_CARD/Locked/x.exp", "new")), statusFrame(false, 13));
        fs::permissions(root / "PC_CARD/Locked", fs::perms::owner_write, fs::perm_options::add);
        EXPECT_FALSE(fs::exists(root / "PC_CARD/Locked/X.EXP"));
    }
    // The next request after a refused one is read as usual.
    EXPECT_EQ(ask(storeFile("PC_CARD/Designs/x.exp", "ok")), statusFrame(true, 0));
}

TEST_F(AdxStorageWriteTest, AStoreThatCannotBeWrittenLeavesNoFileBehind)
{
    const std::string bytes(5000, 'z');
    // One byte less than the file needs. The last store below succeeds with 5000, so the limit
    // lies exactly at the file's size.
    small->free = 4999;
    EXPECT_EQ(ask(storeFile("SMALL_CARD/big.exp", bytes)), statusFrame(false, 8));
    small->free = 5000;
    // Now the space is enough and the write itself fails; the reply has the same code 8.
    small->failWrites = true;
    EXPECT_EQ(ask(storeFile("SMALL_CARD/big.exp", bytes)), statusFrame(false, 8));
    // Checks the catalogue as well as the disk, since an entry left in either could block the
    // name. The empty folder also rules out a leftover temporary file.
    EXPECT_TRUE(node("SMALL_CARD", "BIG.EXP").isNull());
    EXPECT_TRUE(fs::is_empty(root / "SMALL_CARD"));
    // So the name is free for the next store.
    small->failWrites = false;
    EXPECT_EQ(ask(storeFile("SMALL_CARD/big.exp", bytes)), statusFrame(true, 0));
    EXPECT_EQ(testing_support::readFile(root / "SMALL_CARD/BIG.EXP"), bytes);
}

TEST_F(AdxStorageWriteTest, StoreFolderMakesOrUpdatesFoldersOfTheEmbroideryCardOnly)
{
    // The bitmap item is left out when empty, which is how a folder without a thumbnail is
    // requested.
    auto storeFolder = [](const std::string& path, const std::string& bitmap = "") {
        ADX::CBody body;
        body.text("Path", path);
        if (!bitmap.empty()) body.text("Bitmap", bitmap);
        return request("StoreFolder", body);
    };
    EXPECT_EQ(ask(storeFolder("EBY_PC_CARD/Flowers", "pic1")), statusFrame(true, 0));
    EXPECT_TRUE(fs::is_directory(root / "EBY_PC_CARD/FLOWERS"));
    EXPECT_EQ(bytesOf(*node("EBY_PC_CARD", "FLOWERS").get(), 44), "pic1");
    // Again: the folder's thumbnail is replaced, nothing is made.
    EXPECT_EQ(ask(storeFolder("EBY_PC_CARD/flowers", "pic2")), statusFrame(true, 0));
    // The lower-case path found FLOWERS, so names of folders are matched without regard to case.
    EXPECT_EQ(bytesOf(*node("EBY_PC_CARD", "FLOWERS").get(), 44), "pic2");
    EXPECT_EQ(ask(storeFolder("EBY_PC_CARD/Full/Inner")), statusFrame(true, 0));
    const MMU::CRcPtrConst<PCC::CCatalogNode> inner = node("EBY_PC_CARD", "Full/INNER");
    ASSERT_FALSE(inner.isNull());
    // Without a Bitmap item the new folder has no property 44 at all, not an empty one.
    EXPECT_EQ(bytesOf(*inner.get(), 44), "<none>");
    EXPECT_FALSE(inner->isReadOnly());

    // Other devices give 25, an empty device name 21, a file of that name 22, a parent that is
    // missing or a file 17, and an unusable name 29, which includes a path of the device alone.
    const struct {
        std::string path;
        std::int32_t code;
    } failures[] = {
        {"PC_CARD/New", 25},          {"EmbroideryUserDesigns/New", 25}, {"/New", 21},
        {"EBY_PC_CARD/top.exp", 22},  {"EBY_PC_CARD/Missing/New", 17},  {"EBY_PC_CARD/top.exp/New", 17},
        {"EBY_PC_CARD/..", 29},       {"EBY_PC_CARD/../New", 17},       {"EBY_PC_CARD", 29},
    };
    for (const auto& f : failures) EXPECT_EQ(ask(storeFolder(f.path)), statusFrame(false, f.code)) << f.path;
    EXPECT_EQ(ask(request("StoreFolder", ADX::CBody().text("Bitmap", "x"))), statusFrame(false, 0));
    EXPECT_FALSE(fs::exists(root / "PC_CARD/NEW"));
    // Where "/New" or "EBY_PC_CARD/../New" would have landed had either left the card.
    EXPECT_FALSE(fs::exists(root / "NEW"));
}

TEST_F(AdxStorageWriteTest, DeleteFileAndDeleteFolderFollowTheirTables)
{
    EXPECT_EQ(ask(writePathRequest("DeleteFile", "PC_CARD/designs/abc.exp")), statusFrame(true, 0));
    EXPECT_FALSE(fs::exists(root / "PC_CARD/Designs/Abc.Exp"));
    fs::create_directories(root / "EBY_PC_CARD/Empty");
    // The reply comes as soon as the device has deleted the folder.
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(ask(writePathRequest("DeleteFolder", "EBY_PC_CARD/empty")), statusFrame(true, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    EXPECT_FALSE(fs::exists(root / "EBY_PC_CARD/Empty"));

    // The first row relies on the deletion above: the same file is now gone and gives 16. For
    // DeleteFolder 24 means that the folder is not empty and 23 that no such folder exists, also
    // when the name belongs to a file.
    const struct {
        const char* command;
        const char* path;
        std::int32_t code;
    } failures[] = {
        {"DeleteFile", "PC_CARD/Designs/abc.exp", 16},  {"DeleteFile", "PC_CARD/Designs/Old", 16},
        {"DeleteFile", "PC_CARD", 16},                  {"DeleteFile", "PC_CARD/Missing/x.exp", 17},
        {"DeleteFile", "PC_CARD/../outside.exp", 17},   {"DeleteFile", "NOCARD/x.exp", 20},
        {"DeleteFile", "/outside.exp", 20},             {"DeleteFolder", "PC_CARD/Designs/Old", 25},
        {"DeleteFolder", "/Full", 21},                  {"DeleteFolder", "EBY_PC_CARD/Full", 24},
        {"DeleteFolder", "EBY_PC_CARD/top.exp", 23},    {"DeleteFolder", "EBY_PC_CARD/Missing", 23},
        {"DeleteFolder", "EBY_PC_CARD/Missing/x", 17},  {"DeleteFolder", "EBY_PC_CARD/..", 23},
    };
    for (const auto& f : failures) EXPECT_EQ(ask(writePathRequest(f.command, f.path)), statusFrame(false, f.code)) << f.command << " " << f.path;
    EXPECT_EQ(ask(request("DeleteFile")), statusFrame(false, 0));
    EXPECT_EQ(ask(request("DeleteFolder")), statusFrame(false, 0));
    // The refused deletions must have left everything in place, including the file outside the
    // devices.
    EXPECT_EQ(testing_support::readFile(root / "EBY_PC_CARD/Full/in.exp"), "in");
    EXPECT_EQ(testing_support::readFile(root / "EBY_PC_CARD/top.exp"), "top");
    EXPECT_EQ(testing_support::readFile(root / "outside.exp"), "outside");
    EXPECT_TRUE(fs::is_directory(root / "PC_CARD/Designs/Old"));
}

TEST_F(AdxStorageWriteTest, AnObjectSentBackAsLoadedChangesItsEntries)
{
    auto loadObject = [&](const std::string& name) {
        return parseFrame(ask(request("LoadObject", ADX::CBody().text("ClassName", "TESTOBJ").text("ObjectName", name)))).payload;
    };
    auto storeObject = [&](const std::string& name, const std::string& xml) {
        return ask(withPayload("StoreObject", ADX::CBody().text("ClassName", "TESTOBJ").text("ObjectName", name), xml));
    };
    const std::string loaded = loadObject("DESIGN");
    // Needed before the comparison below: if both loads failed, two empty payloads would be equal
    // and prove nothing.
    ASSERT_NE(loaded.find("<DataItem name=\"b\">"), std::string::npos);
    EXPECT_EQ(storeObject("DESIGN", loaded), statusFrame(true, 0));
    EXPECT_EQ(loadObject("DESIGN"), loaded);

    // A value changed in the text; "A" without its data item; a second item of "b" and one
    // for an entry in the folder inside are taken; a name in another case is not.
    PARI::CReadParamSet changed;
    // Changes 307 of b from 5 to 99; the set further down changes 43 of deep from 7 to 8.
    changed.add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(307, new PARI::CVariant(std::int32_t(99)))));
    std::string changedXml;
    changed.toXml(changedXml);
    PARI::CReadParamSet deep;
    deep.add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(43, new PARI::CVariant(std::int32_t(8)))));
    std::string deepXml;
    deep.toXml(deepXml);
    // Taken before the store, because the item named "a" carries 43 = 8 and must not reach "A",
    // which holds 43 = 2.
    const std::string before = propertiesOf(*node("TESTOBJ", "DESIGN/A").get());
    const std::string xml = "<DataItem name=\"b\">\r\n" + changedXml + "</DataItem>\r\n<DataItem name=\"b\">\r\n" + deepXml +
                            "</DataItem>\r\n<DataItem name=\"a\">\r\n" + deepXml + "</DataItem>\r\n<DataItem name=\"deep\">\r\n" +
                            deepXml + "</DataItem>\r\n";
    EXPECT_EQ(storeObject("DESIGN", xml), statusFrame(true, 0));
    // Only 307 = 99 is there and no 43, so the first item of a name counts and the second one for
    // b was ignored.
    EXPECT_EQ(propertiesOf(*node("TESTOBJ", "DESIGN/b").get()), changedXml);
    EXPECT_EQ(propertiesOf(*node("TESTOBJ", "DESIGN/sub/deep").get()), deepXml);
    EXPECT_EQ(propertiesOf(*node("TESTOBJ", "DESIGN/A").get()), before);
    EXPECT_NE(loadObject("DESIGN").find(changedXml), std::string::npos);

    // Broken items leave their entries alone; the others are still changed.
    const std::string broken = "<DataItem name=\"b\">\r\n<ParameterSet>no content</ParameterSet></DataItem>\r\n"
                               "<DataItem name=\"deep\">\r\n" + changedXml + "</DataItem>\r\n<DataItem name=\"A\">";
    // Still answered as a success: the broken items for b and A show only in the trace, while deep
    // gets 307 = 99.
    EXPECT_EQ(storeObject("DESIGN", broken), statusFrame(true, 0));
    EXPECT_TRUE(lines.waitFor("ADX", "CCmdStoreObject::visitEntry - cannot load new parameters <b>"));
    EXPECT_TRUE(lines.waitFor("ADX", "CCmdStoreObject::visitEntry - data for <A> : parse error end tag!"));
    EXPECT_EQ(propertiesOf(*node("TESTOBJ", "DESIGN/b").get()), changedXml);
    // A change sets the properties it names, the others stay.
    EXPECT_NE(propertiesOf(*node("TESTOBJ", "DESIGN/sub/deep").get()).find("<VARIANT_VALUE>99 "), std::string::npos);
    // The 8 comes from the earlier store and has survived this one. The blank after the number
    // keeps a longer one such as 80 from matching.
    EXPECT_NE(propertiesOf(*node("TESTOBJ", "DESIGN/sub/deep").get()).find("<VARIANT_VALUE>8 "), std::string::npos);
    // An empty payload names no entries and counts as a store that changes nothing.
    EXPECT_EQ(storeObject("DESIGN", ""), statusFrame(true, 0));

    // Object names are matched exactly, unlike file paths. Another case, an entry that is no
    // folder and a path with ".." all give 7; a class without a device gives 20.
    EXPECT_EQ(storeObject("Design", loaded), statusFrame(false, 7));
    EXPECT_EQ(storeObject("Entry", loaded), statusFrame(false, 7));
    EXPECT_EQ(storeObject("../DESIGN", loaded), statusFrame(false, 7));
    EXPECT_EQ(ask(withPayload("StoreObject", ADX::CBody().text("ClassName", "NOBODY").text("ObjectName", "DESIGN"), loaded)),
              statusFrame(false, 20));
}

TEST_F(AdxStorageWriteTest, AStitchOutIsReadByTheEmbroiderySideOrAnsweredAsDropped)
{
    // The design begins with the bytes that start a frame. If a dropped design were not skipped by
    // its length, the rest could be taken for the next request.
    const std::string design = std::string("\xAA\x77\x23\x55", 4) + testing_support::textBytes(20000, 5);
    const std::string colours("\x05\x00\x07", 3);
    auto stitchOut = [&](const char* action) {
        return withPayload("StoreFile",
                           ADX::CBody().text("Path", "PC_CARD/Designs/Rose.exp").text("DesignInfo", colours).text("Action", action),
                           design);
    };
    // Nobody takes the design: it is dropped unread, and the next request is read as usual.
    EXPECT_EQ(ask(stitchOut("stitchout")), statusFrame(false, 25));
    EXPECT_TRUE(lines.waitFor("ADX", "CCmdStoreFile::onCancel: stitchout aborted."));
    EXPECT_EQ(ask(writePathRequest("DeleteFile", "PC_CARD/Designs/abc.exp")), statusFrame(true, 0));

    // From here on the same request has a taker; until now no handler was subscribed.
    receiver.setAccepting(MSBI::kMsgEbyLoadStitchData, true);
    ASSERT_TRUE(receiver.subscribe(5));
    EXPECT_EQ(ask(stitchOut("stitchout")), statusFrame(true, 0));
    {
        std::lock_guard lock(receiver.m_lock);
        EXPECT_EQ(receiver.design, design);
        // The name arrives as it was sent, not in the upper case that a stored file gets.
        EXPECT_EQ(receiver.layer, "Rose.exp");
        EXPECT_EQ(receiver.colours, colours);
        EXPECT_EQ(receiver.extra, 0);
    }
    // A design that was stitched out is not written to the card, which also leaves the name free
    // for the store below.
    EXPECT_FALSE(fs::exists(root / "PC_CARD/Designs/ROSE.EXP"));
    // A receiver that lets it go unread; another case of the action is a store.
    receiver.reads = false;
    EXPECT_EQ(ask(stitchOut("stitchout")), statusFrame(false, 25));
    // The action is compared exactly, so this spelling is no stitch-out and the file is stored
    // under its upper-case name.
    EXPECT_EQ(ask(stitchOut("StitchOut")), statusFrame(true, 0));
    EXPECT_EQ(testing_support::readFile(root / "PC_CARD/Designs/ROSE.EXP"), design);
    // Shows that the connection still answers after all this. Only the start of the frame is
    // compared, since the test does not set the mode.
    EXPECT_EQ(ask(request("GetMachineMode")).substr(0, 4), "\xAA\x77\x23\x55");
}

}  // namespace
