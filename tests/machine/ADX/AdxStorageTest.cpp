// The storage reads of the data exchange in a running system, over a real loopback socket,
// on folder devices of a temporary data root and a device of stored objects: directory
// listings, the device list, loading files byte for byte, thumbnails, stored objects as XML,
// file existence and renaming, and paths that try to leave their device.
#include "machine/ADX/AdxTesting.h"

#include <filesystem>

#include "parameters/PARI/CReadParamSet.h"
#include "support/FileAccessTesting.h"

using namespace adx_testing;
namespace fs = std::filesystem;

namespace {

// The tag can be changed because FileExist also takes its path under FileName.
std::string pathRequest(const char* command, const std::string& path, const char* tag = "Path")
{
    return request(command, ADX::CBody().text(tag, path));
}
std::string rename(const std::string& source, const std::string& destination)
{
    return request("RenameFile", ADX::CBody().text("SourcePath", source).text("DestinationName", destination));
}
// Without an id the ObjectId item is left out altogether, which is a different request from one
// with an id of 0. The id goes as a binary integer; sent as text it is refused.
std::string loadObject(const std::string& device, const std::string& name, std::optional<std::int32_t> id)
{
    ADX::CBody body;
    body.text("ClassName", device).text("ObjectName", name);
    if (id) body.integer("ObjectId", *id);
    return request("LoadObject", body);
}
// An expected reply, built with the same helper as the requests because both directions share one
// frame layout.
std::string fileExistResult(const std::string& name, bool found)
{
    return request("FileExistResult", ADX::CBody().text("FileName", name).boolean("FileFound", found));
}
// The names of a listing's items of the tag.
std::vector<std::string> namesOf(const Reply& reply, const char* tag)
{
    std::vector<std::string> names;
    // Takes the first field of each item without looking at its tag, so it relies on Name coming
    // first and on no item being empty.
    for (const Items& item : reply.nested(tag)) names.push_back(item.front().second);
    return names;
}

// Fixture with a known tree on PC_CARD and two devices of its own: TESTOBJ, which holds stored
// objects, and LATE, which answers when a test tells it to. The file outside.exp lies beside
// PC_CARD under the data root, one step above what a request may reach.
class AdxStorageTest : public AdxSystemTest {
protected:
    void SetUp() override
    {
        AdxSystemTest::SetUp();
        for (const char* folder : {"PC_CARD/Designs/Old", "PC_CARD/Empty"}) fs::create_directories(root / folder);
        // The file starts like a frame itself, with sync word and length, and holds zero bytes and
        // 0xFF. It arrives whole only if nothing searches or cuts the payload. Its size is 11 +
        // 5000 = 5011 bytes.
        design = std::string("\xAA\x77\x23\x55\x10\x00\x00\x00\0\0\xFF", 11) + std::string(5000, 'd');
        testing_support::writeFile(root / "PC_CARD/Designs/Abc.Exp", design);
        // 19 bytes with the line end, the size the listing test expects.
        testing_support::writeFile(root / "PC_CARD/Designs/b.txt", "<root>text</root>\r\n");
        testing_support::writeFile(root / "PC_CARD/Designs/Old/x.exp", "old");
        testing_support::writeFile(root / "PC_CARD/readme.txt", "readme");
        testing_support::writeFile(root / "outside.exp", "outside");
    }
    void addDevices(SDDI::IDeviceMGR& manager) override
    {
        objects = new CObjectDevice("TESTOBJ", manager.getManagerThread());
        // This local folder hides the fixture's member of the same name, which holds the file's
        // bytes.
        const MMU::CRcPtr<PCC::CCatalogFolder> design = objects->addObject("DESIGN", 12);
        CObjectDevice::addItem(*design.get(), "b", 307, 5);
        CObjectDevice::addItem(*design.get(), "A", 43, 2);
        // A folder inside the object, which must not show up in the XML expected for DESIGN.
        design->addChild(PCC::CCatalogFolder::CNodePtr(new PCC::CCatalogFolder("sub")));
        objects->addObject("Empty", 30);
        CObjectDevice::addItem(*objects->addObject("Other", 40).get(), "c", 43, 1);
        // An entry and not a folder, though it has a name and an id like the objects. Loading it
        // has to fail.
        PCC::CCatalogFolder::CNodePtr entry(new PCC::CCatalogEntry("Entry"));
        entry->setObjectId(50);
        objects->rootFolder()->addChild(entry);
        keep(manager, objects);
        // Must stay the last device added, since the file loading test finds it at the end of the
        // device list.
        keep(manager, new CLateDevice("LATE"));
    }
    // Sets properties of a PC_CARD entry.
    void setProperties(const std::string& folder, const std::string& name, const SDDI::ILogicDevice::CPropertiesPtr& properties)
    {
        const MMU::CRcPtr<SDDI::ILogicDevice> card = findDevice("PC_CARD");
        MMU::CRcPtr<PCC::CCatalogFolder> rootFolder;
        ASSERT_EQ(askDevice([&](SDDI::ILogicDeviceClientCB* c) { card->openCatalog(c); }, &rootFolder), SDDI::CDeviceAnswer::EKind::Folder);
        const PCC::CCatalogFolder::CNodePtr parent = rootFolder->findChild(folder);
        ASSERT_FALSE(parent.isNull());
        // The cast is unchecked, so the name passed as folder must not be that of a file.
        const PCC::CCatalogFolder::CNodePtr node = static_cast<PCC::CCatalogFolder&>(*parent.get()).findChild(name);
        ASSERT_FALSE(node.isNull());
        ASSERT_EQ(askDevice([&](SDDI::ILogicDeviceClientCB* c) {
                      card->changeCatalogEntry(static_cast<const PCC::CCatalogEntry*>(node.get()), properties, false, c);
                  }),
                  SDDI::CDeviceAnswer::EKind::Entry);
    }

    std::string design;
    // A plain pointer, null until addDevices sets it; the device is handed to keep there.
    CObjectDevice* objects = nullptr;
};

TEST_F(AdxStorageTest, AFolderIsListedWithItselfFirstAndItsChildrenInCatalogueOrder)
{
    // Backup in the expected list is not made by this fixture's SetUp, so it has to be there
    // before any request.
    const Reply card = askParsed(pathRequest("DirectoryRequest", "PC_CARD"));
    ASSERT_TRUE(card.wellFormed);
    EXPECT_EQ(card.name, "DirectoryInfo");
    EXPECT_EQ(namesOf(card, "Directory"), (std::vector<std::string>{".", "Backup", "Designs", "Empty"}));
    // The folder itself is listed as a dot, with the read-only flag but without a size.
    EXPECT_EQ(card.nested("Directory").front(), (Items{{"Name", "."}, {"ReadOnly", "false"}}));
    EXPECT_EQ(card.nested("File"), (std::vector<Items>{{{"Name", "readme.txt"}, {"Size", "6"}, {"Type", "unknown"}, {"ReadOnly", "false"}}}));
    // Directories come before files in the body.
    EXPECT_EQ(card.items.back().first, "File");

    // Backslashes and one at the end lead to the same folder as the normal form.
    const Reply designs = askParsed(pathRequest("DirectoryRequest", "PC_CARD\\Designs\\"));
    EXPECT_EQ(namesOf(designs, "Directory"), (std::vector<std::string>{".", "Old"}));
    EXPECT_EQ(designs.nested("File"),
              (std::vector<Items>{{{"Name", "Abc.Exp"}, {"Size", std::to_string(design.size())}, {"Type", "design"}, {"ReadOnly", "false"}},
                                  {{"Name", "b.txt"}, {"Size", "19"}, {"Type", "unknown"}, {"ReadOnly", "false"}}}));
    const Reply empty = askParsed(pathRequest("DirectoryRequest", "PC_CARD/Empty"));
    EXPECT_EQ(namesOf(empty, "Directory"), (std::vector<std::string>{"."}));
    EXPECT_TRUE(empty.nested("File").empty());
    // Folder names are found in any case.
    EXPECT_EQ(namesOf(askParsed(pathRequest("DirectoryRequest", "PC_CARD/designs/old")), "File"), (std::vector<std::string>{"x.exp"}));

    // 20 means that the first part of the path names no device, which covers the empty path; 17
    // means that the device is there but the rest does not lead to a folder. A file asked for as a
    // folder gives 17 too.
    const std::pair<const char*, std::int32_t> failures[] = {
        {"PC_CARD/Missing", 17}, {"PC_CARD/readme.txt", 17}, {"PC_CARD/Designs/Missing/x", 17}, {"NOCARD", 20}, {"NOCARD/x", 20}, {"", 20}};
    for (const auto& [path, code] : failures) EXPECT_EQ(ask(pathRequest("DirectoryRequest", path)), statusFrame(false, code)) << path;
}

TEST_F(AdxStorageTest, TheDeviceListShowsEveryDeviceWithItsSpace)
{
    // The request needs no items. One it does not know is traced and must not stop the reply.
    const Reply list = askParsed(request("GetDeviceList", ADX::CBody().text("Odd", "x")));
    ASSERT_TRUE(list.wellFormed);
    EXPECT_EQ(list.name, "DeviceList");
    EXPECT_EQ(namesOf(list, "Device"), (std::vector<std::string>{"PC_CARD", "PC_CARD/Backup", "EBY_PC_CARD", "STITCH_PC_CARD",
                                                                 "EmbroideryUserDesigns", "MyDesign", "TESTOBJ", "LATE"}));
    // Kept by name, so that the checks below do not depend on the order already tested above.
    std::map<std::string, Items> devices;
    for (const Items& device : list.nested("Device")) {
        // Fatal, as the fields are indexed next; their order is part of the reply's form.
        ASSERT_EQ(device.size(), 4u);
        EXPECT_EQ(device[1].first, "Available");
        EXPECT_EQ(device[2].first, "FreeSpace");
        EXPECT_EQ(device[3].first, "TotalSpace");
        // The space is sent as plain decimal digits, without a sign or the trailing space that
        // parameter values have.
        EXPECT_EQ(device[2].second.find_first_not_of("0123456789"), std::string::npos) << device[2].second;
        devices[device[0].second] = device;
    }
    EXPECT_EQ(devices["PC_CARD"][1].second, "true");
    EXPECT_EQ(devices["EmbroideryUserDesigns"][2].second, devices["MyDesign"][2].second);
    // A device without its space known.
    EXPECT_EQ(devices["TESTOBJ"], (Items{{"Name", "TESTOBJ"}, {"Available", "false"}, {"FreeSpace", "0"}, {"TotalSpace", "0"}}));
    EXPECT_EQ(devices["LATE"], (Items{{"Name", "LATE"}, {"Available", "false"}, {"FreeSpace", "0"}, {"TotalSpace", "1000"}}));
    // Waits for the line instead of looking once, because the command runs in the system and not
    // in this test's thread.
    EXPECT_TRUE(lines.waitFor("ADX", "Unknown tag in GetDeviceList message: Odd"));
}

TEST_F(AdxStorageTest, AFileIsLoadedByteForByteBehindItsCatalogueFacts)
{
    // Asked for in lower case; the reply has to carry the name as the catalogue spells it.
    const std::string frame = ask(pathRequest("LoadFile", "PC_CARD/designs/abc.exp"));
    const Reply loaded = parseFrame(frame);
    ASSERT_TRUE(loaded.wellFormed) << testing::PrintToString(frame.substr(0, 100));
    EXPECT_EQ(loaded.name, "LoadResult");
    EXPECT_EQ(loaded.items, (Items{{"FileName", "Abc.Exp"}, {"Valid", "true"}, {"Type", "design"}, {"ReadOnly", "false"}}));
    // The bytes of the file follow the items and are not an item themselves, which is why they are
    // compared apart.
    EXPECT_EQ(loaded.payload, design);
    // A text file comes as it is too, and an empty file with no bytes behind.
    EXPECT_EQ(parseFrame(ask(pathRequest("LoadFile", "PC_CARD/Designs/B.TXT"))).payload, "<root>text</root>\r\n");
    // Looks like XML the program could read, but ends in a byte that is no text. It has to pass
    // through without being parsed or written anew.
    const std::string xml = "<root>\r\n<CMsgValue ID=\"0\" VERSION=\"0\"/>\r\n</root>\r\n\xFF";
    testing_support::writeFile(root / "PC_CARD/c.xml", xml);
    EXPECT_EQ(parseFrame(ask(pathRequest("LoadFile", "PC_CARD/c.xml"))).payload, xml);
    testing_support::writeFile(root / "PC_CARD/empty.exp", "");
    const Reply empty = parseFrame(ask(pathRequest("LoadFile", "PC_CARD/empty.exp")));
    EXPECT_EQ(empty.value("FileName"), "empty.exp");
    EXPECT_EQ(empty.payload, "");

    // Colour information comes as DesignInfo; a read-only file says so.
    setProperties("Designs", "Abc.Exp", SDDI::ILogicDevice::CPropertiesPtr(new SDDI::CEntryProperties));
    // The size is given because the third byte is zero and would end the literal.
    const std::string colours("\x01\x02\x00\x03", 4);
    BTI::CByteArray bytes(4);
    std::copy(colours.begin(), colours.end(), bytes.getData());
    SDDI::ILogicDevice::CPropertiesPtr info(new SDDI::CEntryProperties);
    info->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(79, new PARI::CVariant(bytes))));
    setProperties("Designs", "Abc.Exp", info);
    // The read-only state comes from the file's permissions at the time of the request. They are
    // given back right after it, so the file can be written again whatever the checks find.
    fs::permissions(root / "PC_CARD/Designs/Abc.Exp", fs::perms::owner_write, fs::perm_options::remove);
    const Reply facts = parseFrame(ask(pathRequest("LoadFile", "PC_CARD/Designs/Abc.Exp")));
    fs::permissions(root / "PC_CARD/Designs/Abc.Exp", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(facts.value("DesignInfo"), colours);
    // The superuser may write whatever the permission bits say, so the flag is checked for
    // ordinary users alone.
    if (::geteuid() != 0) {
        EXPECT_EQ(facts.value("ReadOnly"), "true");
    }
    EXPECT_EQ(facts.payload, design);

    // 16 stands for a missing file in a folder that exists, which includes a folder asked for as a
    // file; 17 for a path that breaks off earlier; 20 for an unknown device.
    const std::pair<const char*, std::int32_t> failures[] = {
        {"PC_CARD/Designs/missing.exp", 16}, {"PC_CARD/Designs/Old", 16}, {"PC_CARD/Missing/x.exp", 17},
        {"PC_CARD/readme.txt/x.exp", 17},    {"NOCARD/x.exp", 20},        {"LATE/x.exp", 16}};
    // The request to LATE blocks this thread until the device answers, so a second thread has to
    // give the one answer. It starts before the loop and is joined after it. The cast relies on
    // LATE being the last device.
    std::thread lateAnswers([late = static_cast<CLateDevice*>(devices.back().get())] { EXPECT_TRUE(late->answerOne()); });
    for (const auto& [path, code] : failures) EXPECT_EQ(ask(pathRequest("LoadFile", path)), statusFrame(false, code)) << path;
    lateAnswers.join();
    // Without a path there is nothing to look up, and the reply is a failure with code 0.
    EXPECT_EQ(ask(request("LoadFile")), statusFrame(false, 0));
}

TEST_F(AdxStorageTest, AThumbnailIsLoadedWhenTheEntryHasOne)
{
    // The file exists but has no thumbnail yet: 18, as opposed to the 16 for a missing file below.
    EXPECT_EQ(ask(pathRequest("LoadIcon", "PC_CARD/Designs/Abc.Exp")), statusFrame(false, 18));
    // Nine bytes with a zero among them, so the size is given and a reply that treated the picture
    // as text would be cut short.
    const std::string picture("png\x89PNG\0\x01", 9);
    BTI::CByteArray bytes(static_cast<std::uint16_t>(picture.size()));
    std::copy(picture.begin(), picture.end(), bytes.getData());
    SDDI::ILogicDevice::CPropertiesPtr thumbnail(new SDDI::CEntryProperties);
    // The thumbnail is property 44 of the entry. It goes out under the DesignInfo tag, which
    // LoadFile fills from property 79.
    thumbnail->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(44, new PARI::CVariant(bytes))));
    setProperties("Designs", "Abc.Exp", thumbnail);
    EXPECT_EQ(ask(pathRequest("LoadIcon", "PC_CARD/Designs/abc.exp")),
              request("LoadResult", ADX::CBody().boolean("Valid", true).text("DesignInfo", picture)));
    EXPECT_EQ(ask(pathRequest("LoadIcon", "PC_CARD/Designs/none.exp")), statusFrame(false, 16));
    EXPECT_EQ(ask(pathRequest("LoadIcon", "PC_CARD/readme.txt/x")), statusFrame(false, 17));
}

TEST_F(AdxStorageTest, AStoredObjectIsSentAsXmlByteForByte)
{
    // The expected parameter XML comes from the parameter set itself, so this test fixes the frame
    // around it and not its form.
    auto properties = [](std::int32_t id, std::int32_t value) {
        PARI::CReadParamSet set;
        set.add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value))));
        std::string xml;
        set.toXml(xml);
        return xml;
    };
    // Compared byte for byte, with the space behind the id, the single carriage return after
    // FolderEntries and b ahead of A. The object's sub-folder is absent.
    const std::string xml = "<OBJECT>\r\n<SRC_INFO ID=\"12 \">\r\n<FolderEntries SIZE=\"0\">\r<Element TYPE=\"CatalogEntry\">\r\n"
                            "<DataItem name=\"b\">\r\n" +
                            properties(307, 5) + "</DataItem>\r\n<DataItem name=\"A\">\r\n" + properties(43, 2) +
                            "</DataItem>\r\n</Element>\r\n</FolderEntries>\r\n</SRC_INFO>\r\n</OBJECT>\r\n";
    const std::string header = ADX::makeContent("LoadResult", ADX::CBody().boolean("Valid", true));
    // The XML lies behind the items and belongs to none, yet the length in the frame header has to
    // cover both.
    const std::string expected = ADX::frameHeader(header.size() + xml.size()) + header + xml;
    EXPECT_EQ(ask(loadObject("TESTOBJ", "DESIGN", std::nullopt)), expected);
    // No object has this name, so the match comes from the id alone.
    EXPECT_EQ(ask(loadObject("TESTOBJ", "nothing", 12)), expected);
    // Makes sure that the helper gives real XML; with an empty text the comparisons above would
    // prove little.
    EXPECT_NE(properties(307, 5).find("ParameterSet"), std::string::npos);

    // An object without items still has its Element, opened and closed with nothing between.
    const std::string empty = "<OBJECT>\r\n<SRC_INFO ID=\"30 \">\r\n<FolderEntries SIZE=\"0\">\r<Element TYPE=\"CatalogEntry\">\r\n"
                              "</Element>\r\n</FolderEntries>\r\n</SRC_INFO>\r\n</OBJECT>\r\n";
    EXPECT_EQ(parseFrame(ask(loadObject("TESTOBJ", "Empty", std::nullopt))).payload, empty);
    // Of a match by name and one by id, the one first in descending name order.
    EXPECT_NE(parseFrame(ask(loadObject("TESTOBJ", "DESIGN", 40))).payload.find("name=\"c\""), std::string::npos);

    // Object names are matched in their exact case, unlike file names, so Design is not found. An
    // id sent as the text 12 is a fault of the request with its own code, 5, although the name
    // beside it would match.
    const struct {
        std::string frame;
        std::int32_t code;
    } failures[] = {
        {loadObject("TESTOBJ", "Design", std::nullopt), 7},
        {loadObject("TESTOBJ", "Entry", std::nullopt), 7},
        {loadObject("TESTOBJ", "Missing", 99), 7},
        {request("LoadObject", ADX::CBody().text("ClassName", "TESTOBJ").text("ObjectId", "12").text("ObjectName", "DESIGN")), 5},
        {loadObject("NOBODY", "DESIGN", 12), 20},
    };
    for (const auto& f : failures) EXPECT_EQ(ask(f.frame), statusFrame(false, f.code)) << testing::PrintToString(f.frame);
}

TEST_F(AdxStorageTest, FileExistLooksInTheFolderOfThePath)
{
    // The reply repeats the path with normal slashes and the last part in capitals, while the
    // folders keep the case they were sent in. The file itself is found in any case. Unknown
    // devices and missing folders are answered with not found and not with a status, and a folder
    // does not count as a file.
    const struct {
        const char* path;
        std::string name;
        bool found;
    } cases[] = {
        {"PC_CARD/Designs/abc.exp", "PC_CARD/Designs/ABC.EXP", true},
        {"PC_CARD\\Designs\\Old\\X.EXP", "PC_CARD/Designs/Old/X.EXP", true},
        {"PC_CARD/readme.txt", "PC_CARD/README.TXT", true},
        {"PC_CARD/abc.exp", "PC_CARD/ABC.EXP", false},
        {"PC_CARD/Designs", "PC_CARD/DESIGNS", false},
        {"PC_CARD/Missing/abc.exp", "PC_CARD/Missing/ABC.EXP", false},
        {"EBY_PC_CARD/abc.exp", "EBY_PC_CARD/ABC.EXP", false},
        {"NOCARD/abc.exp", "NOCARD/ABC.EXP", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ask(pathRequest("FileExist", c.path)), fileExistResult(c.name, c.found)) << c.path;
    // Only a file name: the device of the empty name, which none has.
    EXPECT_EQ(ask(pathRequest("FileExist", "abc.exp", "FileName")), fileExistResult("/", false));
}

TEST_F(AdxStorageTest, RenameFileFollowsItsTable)
{
    EXPECT_EQ(ask(rename("PC_CARD/Designs/abc.exp", "New.exp")), statusFrame(true, 0));
    // The new name is stored in capitals, whatever case was sent.
    EXPECT_TRUE(fs::exists(root / "PC_CARD/Designs/NEW.EXP"));
    EXPECT_FALSE(fs::exists(root / "PC_CARD/Designs/Abc.Exp"));
    EXPECT_EQ(testing_support::readFile(root / "PC_CARD/Designs/NEW.EXP"), design);

    // Runs after the successful rename, so the source is now new.exp. 14 is a name already taken,
    // 16 a missing source file, 23 a missing source folder, 20 an unknown device and 15 a
    // destination that is not a plain name: empty, two dots, or holding a slash, backslash or
    // colon.
    const struct {
        const char* source;
        const char* destination;
        std::int32_t code;
    } failures[] = {
        {"PC_CARD/Designs/new.exp", "b.TXT", 14},  // a file of that name, in another case
        {"PC_CARD/Designs/new.exp", "old", 14},    // a sub-folder of that name
        {"PC_CARD/Designs/missing.exp", "x.exp", 16},
        {"PC_CARD/Designs/Old", "x", 16},  // folders are not renamed
        {"PC_CARD/Missing/new.exp", "x.exp", 23},
        {"PC_CARD/readme.txt/new.exp", "x.exp", 23},
        {"NOCARD/new.exp", "x.exp", 20},
        {"PC_CARD/Designs/new.exp", "", 15},
        {"PC_CARD/Designs/new.exp", "../x.exp", 15},
        {"PC_CARD/Designs/new.exp", "..", 15},
        {"PC_CARD/Designs/new.exp", "a/b.exp", 15},
        {"PC_CARD/Designs/new.exp", "a\\b.exp", 15},
        {"PC_CARD/Designs/new.exp", "/x.exp", 15},
        {"PC_CARD/Designs/new.exp", "C:x.exp", 15},
    };
    for (const auto& f : failures) {
        EXPECT_EQ(ask(rename(f.source, f.destination)), statusFrame(false, f.code)) << f.source << " " << f.destination;
    }
    EXPECT_EQ(ask(request("RenameFile", ADX::CBody().text("DestinationName", "x"))), statusFrame(false, 0));
    // A refused rename must leave no mark on the disk. PC_CARD/x.exp is where ../x.exp would have
    // led, and Designs/a is the folder that a/b.exp would have needed.
    EXPECT_TRUE(fs::exists(root / "PC_CARD/Designs/NEW.EXP"));
    EXPECT_EQ(testing_support::readFile(root / "PC_CARD/Designs/b.txt"), "<root>text</root>\r\n");
    EXPECT_EQ(testing_support::readFile(root / "outside.exp"), "outside");
    EXPECT_FALSE(fs::exists(root / "PC_CARD/x.exp"));
    EXPECT_FALSE(fs::exists(root / "PC_CARD/Designs/a"));
}

TEST_F(AdxStorageTest, PathsFromThePcStayInsideTheirDevice)
{
    // Two dots are not resolved but answered like a missing folder, even where the path would lead
    // back to the same device, as in PC_CARD\..\PC_CARD. The first part has to be a device name as
    // it stands, so a leading slash, a drive or an absolute path gives 20. FileExist must report
    // not found although outside.exp exists, and it repeats the dots in the name.
    const struct {
        std::string frame;
        std::string reply;
    } cases[] = {
        {pathRequest("DirectoryRequest", "PC_CARD/.."), statusFrame(false, 17)},
        {pathRequest("DirectoryRequest", "PC_CARD/../.."), statusFrame(false, 17)},
        {pathRequest("DirectoryRequest", "PC_CARD\\..\\PC_CARD"), statusFrame(false, 17)},
        {pathRequest("DirectoryRequest", "/PC_CARD"), statusFrame(false, 20)},
        {pathRequest("DirectoryRequest", "../PC_CARD"), statusFrame(false, 20)},
        {pathRequest("DirectoryRequest", "V:/PC_CARD"), statusFrame(false, 20)},
        {pathRequest("DirectoryRequest", std::string(fs::absolute(root).string())), statusFrame(false, 20)},
        {pathRequest("LoadFile", "PC_CARD/../outside.exp"), statusFrame(false, 17)},
        {pathRequest("LoadFile", "PC_CARD\\..\\outside.exp"), statusFrame(false, 17)},
        {pathRequest("LoadFile", "PC_CARD/Designs/../../outside.exp"), statusFrame(false, 17)},
        {pathRequest("LoadFile", "/outside.exp"), statusFrame(false, 20)},
        {pathRequest("LoadFile", "PC_CARD/" + (root / "outside.exp").string()), statusFrame(false, 17)},
        {pathRequest("LoadIcon", "PC_CARD/../outside.exp"), statusFrame(false, 17)},
        {pathRequest("FileExist", "PC_CARD/../outside.exp"), fileExistResult("PC_CARD/../OUTSIDE.EXP", false)},
        {loadObject("../TESTOBJ", "DESIGN", 12), statusFrame(false, 20)},
        {loadObject("TESTOBJ", "../DESIGN", std::nullopt), statusFrame(false, 7)},
        {rename("PC_CARD/../outside.exp", "x.exp"), statusFrame(false, 23)},
        {rename("PC_CARD/readme.txt", "../../evil.exp"), statusFrame(false, 15)},
    };
    for (const auto& c : cases) EXPECT_EQ(ask(c.frame), c.reply) << testing::PrintToString(c.frame);
    // The replies alone do not prove that nothing was touched, so the disk is looked at as well.
    // From PC_CARD, ../../evil.exp would land beside the data root, hence the look into its
    // parent.
    EXPECT_EQ(testing_support::readFile(root / "outside.exp"), "outside");
    EXPECT_TRUE(fs::exists(root / "PC_CARD/readme.txt"));
    EXPECT_FALSE(fs::exists(root.parent_path() / "evil.exp"));
}

}  // namespace
