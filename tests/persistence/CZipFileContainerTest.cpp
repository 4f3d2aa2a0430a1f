/*
 * Builds a real archive with the zip command and checks what the container factory and its zip
 * container make of it, whole or damaged. The fixture keeps the original bytes of each member in a
 * map, and the tests compare what the readers give with that map. Damage is made by editing a copy
 * of the archive at known offsets of its records and storing it under a new name, so the fixture
 * archive stays as it was. Lookups go through one shared factory that caches containers, so a test
 * sees a changed archive only under a new name, after a release or once the file itself has
 * changed. Log lines are part of the checked behaviour and are read from captured standard output.
 */
#include "support/FileAccessTesting.h"

#include <map>
#include <thread>
#include <vector>

#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "serialisation/SERI/IFileContainer.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using SERI::IFileContainer;
using ContainerPtr = MMU::CRcPtr<IFileContainer>;

// Overwrites four bytes in place, lowest byte first, as zip stores its numbers: 0x7FFFFFF0 becomes
// F0 FF FF 7F. The length of the string does not change, so at + 3 must lie inside it.
void put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The offset of the record with the signature whose name (at nameAt) is name.
std::size_t recordOf(const std::string& bytes, const std::string& signature, std::size_t nameAt,
                     const std::string& name)
{
    // Signature bytes can also turn up inside member data, so a hit counts only when the name
    // follows at nameAt. Only name.size() characters are compared, so a longer name that starts
    // with name would match as well.
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1))
        if (bytes.compare(at + nameAt, name.size(), name) == 0) return at;
    // Marks the test as failed but lets it go on; the 0 is only a filler for the return value.
    ADD_FAILURE() << "no record for " << name;
    return 0;
}

// Signatures of the zip directory record, the local header before each member's data, and the end
// record that closes the archive.
const std::string kCentral("PK\x01\x02", 4);
const std::string kLocal("PK\x03\x04", 4);
const std::string kEnd("PK\x05\x06", 4);

// Declares a member's uncompressed size, in its directory record and its local header.
void declareSize(std::string& archive, const std::string& member, std::uint32_t size)
{
    // The name follows 46 fixed bytes in a directory record and 30 in a local header; the
    // uncompressed size is at 24 and 22. Both are changed so that they agree with each other,
    // while the CRC and the compressed size still describe the real data.
    put32(archive, recordOf(archive, kCentral, 46, member) + 24, size);
    put32(archive, recordOf(archive, kLocal, 30, member) + 22, size);
}

class CZipFileContainerTest : public FileAccessTest {
protected:
    CZipFileContainerTest()
    {
        // The factory must know the container type before a test asks it for an archive.
        FSAWin32::CZipFileContainer::registerContainerType();
        const fs::path content = base / "content";
        fs::create_directories(content / "Sub");
        originals = {{"_Action_X.xml", textBytes(20000, 1)},
                     {"Enter.XML", textBytes(3000, 2)},
                     {"Sub/Deep.xml", textBytes(500, 3)},
                     {"Picture.PNG", randomBytes(5000, 4)},
                     {"Stored.txt", textBytes(700, 5)}};
        for (const auto& [name, bytes] : originals) writeFile(content / name, bytes);
        archive = root / "StartupScripts.ZIP";
        // The first call stores two members uncompressed (-0), the second adds the rest to the
        // same archive with compression, so one archive holds both methods. The two greps on the
        // unzip listing make sure of that; without them a test of the stored path could pass on
        // deflated data.
        EXPECT_TRUE(runIn(content, "zip -q -0 '" + archive.string() + "' Picture.PNG Stored.txt"));
        EXPECT_TRUE(runIn(content, "zip -q -r '" + archive.string() + "' _Action_X.xml Enter.XML Sub"));
        EXPECT_TRUE(runIn(content, "unzip -v '" + archive.string() + "' | grep -q ' Stored .* Stored.txt'"));
        EXPECT_TRUE(runIn(content, "unzip -v '" + archive.string() + "' | grep -q ' Defl:N .* Enter.XML'"));
    }
    // The factory outlives the fixture, so a container left in its cache could be handed to the
    // next test, whose archive has the same name.
    ~CZipFileContainerTest() override { IFileContainer::CFactory::getInstance().releaseContainer(""); }

    IFileContainer::CFactory& containers() { return IFileContainer::CFactory::getInstance(); }

    // A copy of the fixture archive, changed by edit, under a new name.
    std::string variant(const std::string& name, void (*edit)(std::string&))
    {
        // Works on a copy in memory. The result lies in root beside the fixture archive, so the
        // returned name can be given straight to the factory.
        std::string bytes = readFile(archive);
        edit(bytes);
        writeFile(root / name, bytes);
        return name;
    }

    std::map<std::string, std::string> originals;
    fs::path archive;
};

TEST_F(CZipFileContainerTest, EnumerationGivesSortedLowerCaseNames)
{
    ContainerPtr zip = containers().getContainer("startupscripts.zip");
    ASSERT_FALSE(zip.isNull());
    // The -r call also records the folder Sub itself, but only files are listed. Members come
    // sorted, not in the order they were added, which began with Picture.PNG.
    EXPECT_EQ(namesOf(zip->enumerateEntries().get()),
              (std::vector<std::string>{"_action_x.xml", "enter.xml", "picture.png", "stored.txt", "sub/deep.xml"}));
    // The pattern is in upper case while the listed names are in lower case, so this also checks
    // that matching ignores case.
    MMU::CRcPtr<FSAI::IFileEnumerator> xml = zip->enumerateEntries("*.XML");
    std::vector<std::string> names;
    while (xml->moveNext()) names.push_back(xml->getEntry().getName());
    EXPECT_EQ(names, (std::vector<std::string>{"_action_x.xml", "enter.xml", "sub/deep.xml"}));
    EXPECT_FALSE(zip->enumerateEntries("*.exp")->hasNext());
}

TEST_F(CZipFileContainerTest, StoredAndDeflatedMembersGiveTheOriginalBytes)
{
    ContainerPtr zip = containers().getContainer("V:\\StartupScripts.zip");
    ASSERT_FALSE(zip.isNull());
    for (const auto& [name, bytes] : originals) {
        // The map holds the names as they were packed, such as Enter.XML, though the container
        // lists them in lower case; look-up has to accept both.
        EXPECT_EQ(zip->getEntrySize(name), bytes.size()) << name;
        MMU::CRcPtr<FSAI::IReader> member = zip->openEntry(name);
        ASSERT_FALSE(member.isNull()) << name;
        EXPECT_EQ(readAll(member.get()), bytes) << name;
    }
    MMU::CRcPtr<FSAI::IReader> byPath = containers().openEntry("startupscripts.zip|_Action_X.xml");
    ASSERT_FALSE(byPath.isNull());
    EXPECT_EQ(readAll(byPath.get()), originals["_Action_X.xml"]);
    // The first bar parts archive from member. A further bar inside the member name is dropped, so
    // Sub/Deep|.xml finds Sub/Deep.xml.
    MMU::CRcPtr<FSAI::IReader> twoBars = containers().openEntry("startupscripts.zip|Sub/Deep|.xml");
    ASSERT_FALSE(twoBars.isNull());
    EXPECT_EQ(readAll(twoBars.get()), originals["Sub/Deep.xml"]);
}

TEST_F(CZipFileContainerTest, MissingMembersAndArchivesGiveEmptyResults)
{
    ContainerPtr zip = containers().getContainer("startupscripts.zip");
    ASSERT_FALSE(zip.isNull());
    // Asking for something absent is an ordinary answer, not an error, so the whole group must
    // leave the output empty. The name sub is a folder in the archive and counts as absent too.
    const std::string out = captureStdout([&] {
        EXPECT_TRUE(zip->openEntry("missing.xml").isNull());
        EXPECT_TRUE(zip->openEntry("sub").isNull());
        EXPECT_EQ(zip->getEntrySize("missing.xml"), 0u);
        EXPECT_TRUE(containers().openEntry("startupscripts.zip|missing.xml").isNull());
        EXPECT_TRUE(containers().openEntry("startupscripts.zip|").isNull());
        EXPECT_TRUE(containers().openEntry("startupscripts.zip").isNull());
    });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(containers().getContainer("nothere.zip").isNull());
    EXPECT_TRUE(containers().openEntry("nothere.zip|enter.xml").isNull());
    EXPECT_TRUE(containers().getContainer("startupscripts.rar").isNull());
    EXPECT_TRUE(containers().getContainer("..\\startupscripts.zip").isNull());
}

TEST_F(CZipFileContainerTest, ContainersAreCachedPerArchiveUntilReleased)
{
    ContainerPtr first = containers().getContainer("startupscripts.zip");
    ContainerPtr again = containers().getContainer("V:\\StartupScripts.ZIP");
    EXPECT_EQ(first.get(), again.get());
    containers().releaseContainer("StartupScripts.zip");
    ContainerPtr fresh = containers().getContainer("startupscripts.zip");
    // The old container is still held by first, so its address cannot be reused for the new one;
    // that makes comparing the pointers meaningful.
    EXPECT_NE(fresh.get(), first.get());
    // A released container that is still held loads its directory again on use.
    EXPECT_EQ(first->getEntrySize("enter.xml"), originals["Enter.XML"].size());
    containers().releaseContainer("");
    EXPECT_NE(containers().getContainer("startupscripts.zip").get(), fresh.get());
}

TEST_F(CZipFileContainerTest, ArchiveThatAppearsLaterIsFound)
{
    // Asks before the file exists, so that a remembered failure would show up as a null container
    // after the copy.
    EXPECT_TRUE(containers().getContainer("late.zip").isNull());
    fs::copy_file(archive, root / "Late.zip");
    EXPECT_FALSE(containers().getContainer("late.zip").isNull());
}

TEST_F(CZipFileContainerTest, DamagedDirectoriesGiveNoContainer)
{
    // Captureless lambdas convert to plain function pointers, so each case is just a name and an
    // edit. In the end record, offset 16 holds the start of the directory and 8 and 10 hold the
    // entry counts; in a directory record, 28 holds the name length. A length of 0xFFFF reaches
    // past the end of this archive, and cutting 10 bytes breaks the 22-byte end record.
    const struct {
        const char* name;
        void (*edit)(std::string&);
    } cases[] = {
        {"signature.zip", [](std::string& b) { b[b.find(kCentral) + 1] = 'X'; }},
        {"offset.zip", [](std::string& b) { put32(b, b.rfind(kEnd) + 16, 0x7FFFFFF0); }},
        {"count.zip", [](std::string& b) { b[b.rfind(kEnd) + 10] = 50; b[b.rfind(kEnd) + 8] = 50; }},
        {"namelength.zip", [](std::string& b) { b[b.rfind(kCentral) + 28] = '\xFF'; b[b.rfind(kCentral) + 29] = '\xFF'; }},
        {"truncated.zip", [](std::string& b) { b.resize(b.size() / 2); }},
        {"tail.zip", [](std::string& b) { b.resize(b.size() - 10); }},
        {"garbage.zip", [](std::string& b) { b = randomBytes(b.size(), 9); }},
        {"empty.zip", [](std::string& b) { b.clear(); }},
    };
    for (const auto& c : cases) {
        const std::string name = variant(c.name, c.edit);
        const std::string out = captureStdout([&] {
            EXPECT_TRUE(containers().getContainer(name).isNull()) << name;
            EXPECT_TRUE(containers().openEntry(name + "|enter.xml").isNull()) << name;
        });
        // One Error line for both attempts: an archive that does not read is said once...
        EXPECT_EQ(out.find("FSAWin32/Error/Default> "), 0u) << name << ": " << out;
        // Two attempts and one newline: the second attempt must fail silently.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << name << ": " << out;
    }
    // ... until it changes.
    const std::string again = captureStdout([&] {
        // The new content is 100 bytes where the earlier garbage was as long as the archive, so
        // the file differs in size as well as in bytes. One new line is due, again for two
        // attempts.
        writeFile(root / "garbage.zip", randomBytes(100, 3));
        EXPECT_TRUE(containers().getContainer("garbage.zip").isNull());
        EXPECT_TRUE(containers().getContainer("garbage.zip").isNull());
    });
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 1) << again;
}

TEST_F(CZipFileContainerTest, MemberDeclaringAHugeSizeIsLeftOut)
{
    // The declared size is just under 4 GB and must be refused from the directory alone. It stays
    // below 0xFFFFFFFF, the value zip reserves for sizes kept in a zip64 field.
    const std::string name = variant("huge.zip", [](std::string& b) { declareSize(b, "Enter.XML", 0xFFFFFFF0u); });
    ContainerPtr zip;
    const std::string out = captureStdout([&] { zip = containers().getContainer(name); });
    EXPECT_EQ(out, "FSAWin32/Warning/Default> zip member too large, member left out: huge.zip|Enter.XML\n");
    ASSERT_FALSE(zip.isNull());
    EXPECT_EQ(zip->getEntrySize("enter.xml"), 0u);
    EXPECT_TRUE(zip->openEntry("enter.xml").isNull());
    EXPECT_EQ(readAll(zip->openEntry("_action_x.xml").get()), originals["_Action_X.xml"]);
}

// Every member is checked at the first use of its archive, whichever is asked for: a damaged
// one is named then, once, and left out; the others are read.
TEST_F(CZipFileContainerTest, DamagedMemberBytesFailTheCrcCheckAtTheFirstUseOfTheArchive)
{
    // The flipped byte is found by skipping 30 header bytes, the 10 characters of Stored.txt and
    // 100 more, which lands inside its 700 stored bytes even after a short extra field. The other
    // two cases leave the data alone and declare too small a size: 10 for 700 bytes, 100 for
    // 20000.
    const struct {
        const char* name;
        void (*edit)(std::string&);
        const char* member;
    } cases[] = {
        {"flipped.zip", [](std::string& b) { b[recordOf(b, kLocal, 30, "Stored.txt") + 30 + 10 + 100] ^= 0x20; },
         "stored.txt"},
        {"short.zip", [](std::string& b) { declareSize(b, "Stored.txt", 10); }, "stored.txt"},
        {"deflated.zip", [](std::string& b) { declareSize(b, "_Action_X.xml", 100); }, "_action_x.xml"},
    };
    for (const auto& c : cases) {
        const std::string name = variant(c.name, c.edit);
        ContainerPtr zip;
        const std::string out = captureStdout([&] { zip = containers().getContainer(name); });
        ASSERT_FALSE(zip.isNull()) << name;
        EXPECT_EQ(out, "FSAWin32/Error/Default> zip member fails its CRC check: " + name + "|" + c.member + "\n");
        // Left out: asked for later, it is not there and nothing more is said.
        EXPECT_EQ(captureStdout([&] { EXPECT_TRUE(zip->openEntry(c.member).isNull()) << name; }), "");
        EXPECT_EQ(readAll(zip->openEntry("enter.xml").get()), originals["Enter.XML"]) << name;
    }
}

TEST_F(CZipFileContainerTest, LongMemberNamesAreLeftOutWithAWarning)
{
    const fs::path content = base / "long";
    fs::create_directories(content);
    // 127 characters are kept, 128 left out.
    const std::string longName = std::string(124, 'n') + ".xml";
    writeFile(content / longName, "long");
    // The extension counts towards the limit: 123 + 4 = 127 characters here, 124 + 4 = 128 above.
    writeFile(content / (std::string(123, 'k') + ".xml"), "kept");
    ASSERT_TRUE(runIn(content, "zip -q '" + (root / "long.zip").string() + "' *.xml"));
    ContainerPtr zip;
    const std::string out = captureStdout([&] { zip = containers().getContainer("long.zip"); });
    EXPECT_EQ(out, "FSAWin32/Warning/Default> zip member name too long, member left out: long.zip|" + longName + "\n");
    ASSERT_FALSE(zip.isNull());
    EXPECT_EQ(namesOf(zip->enumerateEntries().get()), std::vector<std::string>{std::string(123, 'k') + ".xml"});
}

TEST_F(CZipFileContainerTest, RandomDamageNeverGivesWrongBytes)
{
    const std::string good = readFile(archive);
    std::uint32_t x = 12345;
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        for (int flip = 0; flip < 3; ++flip) {
            // A fixed seed makes the sequence repeatable. The first x is 3554416254, which picks
            // byte 13884438 % size and bit 6. The lowest three bits of x run through all eight
            // values in turn, so the three flips of a round hit different bits and cannot undo one
            // another.
            x = x * 1103515245u + 12345u;
            bytes[(x >> 8) % bytes.size()] ^= static_cast<char>(1u << (x % 8));
        }
        const std::string name = "damaged" + std::to_string(round) + ".zip";
        writeFile(root / name, bytes);
        captureStdout([&] {
            ContainerPtr zip = containers().getContainer(name);
            // Leaves only the lambda, so the release below still runs. A refused archive or a
            // missing member is a valid outcome; only wrong bytes fail the test.
            if (zip.isNull()) return;
            for (const auto& [member, original] : originals) {
                MMU::CRcPtr<FSAI::IReader> reader = zip->openEntry(member);
                if (reader.isNull()) continue;
                ++opened;
                EXPECT_EQ(readAll(reader.get()), original) << name << "|" << member;
            }
        });
        containers().releaseContainer(name);
    }
    // Without this the test would also pass if each damaged archive were refused outright.
    EXPECT_GT(opened, 0);
}

TEST_F(CZipFileContainerTest, ThreadsReadMembersOfOneContainerAtOnce)
{
    ContainerPtr zip = containers().getContainer("startupscripts.zip");
    ASSERT_FALSE(zip.isNull());
    // Threads count mismatches here instead of asserting; the main thread judges after the joins.
    // The map is only iterated, never indexed with [], which could insert.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                for (const auto& [name, bytes] : originals) {
                    MMU::CRcPtr<FSAI::IReader> member = zip->openEntry(name);
                    if (member.isNull() || readAll(member.get()) != bytes) ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
