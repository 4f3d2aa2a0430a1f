/*
 * Drives CTextFileOutput and CTextFileInput end to end below a temporary data root: fixture
 * objects go out in binary, text or XMLENV form, and the bytes on disk are compared with what the
 * in-memory streamers give. Reading runs the other way, from a file, an archive member or a reader
 * held by the caller back into an object. The results are judged by getState(): 1 after good
 * streaming, 2 where nothing could be opened or the data ran short, 3 for content that makes no
 * sense. Outputs are closed by leaving a scope before the file is read, since closing still adds
 * to an XMLENV file.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "SerialisationFixtures.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CBufferedFileWriter.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/CObj2StringStreamer.h"
#include "serialisation/SERI/CObj2XMLENVStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/CTextFileOutput.h"
#include "serialisation/SERI/IFileContainer.h"
#include "support/FileAccessTesting.h"
#include "support/RecordingFileAccess.h"

using namespace fixtures;
using SERI::CTextFileInput;
using SERI::CTextFileOutput;
using testing_support::readFile;
using testing_support::RecordingFileAccess;
using testing_support::writeFile;

namespace {

// Paths handed to the code under test are relative to root. The folder base lies one level above
// it, so tests use base to prepare material, or to look for files that escaped from the root.
class CTextFileTest : public testing_support::FileAccessTest {
protected:
    CTextFileTest() : FileAccessTest(&RecordingFileAccess::make) {}
    // The container factory is a singleton and outlives the fixture, so what a test opened through
    // it is released here, whether the test passed or not.
    ~CTextFileTest() override { SERI::IFileContainer::CFactory::getInstance().releaseContainer(""); }

    RecordingFileAccess& recorder() { return RecordingFileAccess::installed(); }

    // Names of the regular files in a folder of the root, sorted.
    std::vector<std::string> filesIn(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) names.push_back(entry.path().filename());
        // directory_iterator gives entries in no fixed order, so without the sort a comparison
        // with a literal list could fail at random. The order is by byte value: "UserSettings.oba"
        // comes before "notes.txt".
        std::sort(names.begin(), names.end());
        return names;
    }

    // The state is taken while the output is still open; its destructor runs afterwards. A result
    // of 1 therefore covers the streaming, not what is written on closing, and the file is
    // complete when the caller gets control back. References are not streamed.
    static int store(const std::string& path, SERI::IComplexType& object, int format = SERI::kFormatByPath)
    {
        CTextFileOutput out(path, format);
        out.streamComplexType(object);
        return out.getState();
    }

    // Reads the main object alone; a test that also wants the objects behind references has to
    // hold its own CTextFileInput and call streamReferences().
    static int load(const std::string& path, SERI::IComplexType& object, int format = SERI::kFormatByPath)
    {
        CTextFileInput in(path, format);
        in.streamComplexType(object);
        return in.getState();
    }
};

// The main object, then the objects behind its references, as the in-memory streamers give it.
template <class Writer, class Streamer>
std::string withReferences(CFixHolder& holder)
{
    std::string out;
    Writer writer(out);
    // streamComplexType() notes each reference it meets in this list and streamReferences() works
    // through it, so the two calls below can't change places.
    SERI::IStreamer::CReferenceList list;
    Streamer streamer(&writer, &list);
    streamer.streamComplexType(holder);
    streamer.streamReferences();
    // Text may still be pending in the writer at this point; without the flush the returned string
    // could lack its end.
    writer.flush();
    return out;
}

// The caller owns the returned holder. The target's id is fixed at 12, while targetValue is what a
// test looks for after reading back, to prove that the object behind the reference arrived.
CFixHolder* holderOf(const char* name, std::int32_t targetValue)
{
    auto* holder = new CFixHolder;
    holder->name = name;
    auto* target = new CFixTarget;
    target->id = 12;
    target->value = targetValue;
    holder->ref.setObject(target);
    return holder;
}

// A text writer that can be made to fail.
class BreakableWriter : public SERI::CStringBufferWriter {
public:
    explicit BreakableWriter(std::string& target) : CStringBufferWriter(target) {}
    // Answers from the flag instead of the real state, so a test can let an object through first
    // and report a failure afterwards.
    bool isOK() override { return ok; }
    bool ok = true;
};

}  // namespace

TEST_F(CTextFileTest, TheFormatFollowsTheEndOfTheFileName)
{
    struct Case {
        const char* path;
        int format;
        int chosen;
    };
    // Rows with format 0 leave the choice to the path. The last characters decide, in either case:
    // "V:\xml\notes.txt" is text although a folder is called xml, a bare "xml" counts as XMLENV,
    // and for an archive path the member's name is what matters. A known format beats the name,
    // while the unknown 7 ends up as binary for an .oba file.
    const Case cases[] = {
        {"x.xml", 0, SERI::kFormatXMLENV},
        {"PC_CARD\\Settings.XML", 0, SERI::kFormatXMLENV},
        {"notes.txt", 0, SERI::kFormatText},
        {"V:\\xml\\notes.txt", 0, SERI::kFormatText},
        {"UserSettings.oba", 0, SERI::kFormatBinary},
        {"ClassCatalog.oba", 0, SERI::kFormatBinary},
        {"ebysnapshot.dat", 0, SERI::kFormatBinary},
        {"archive.zip|b.xml", 0, SERI::kFormatXMLENV},
        {"xml", 0, SERI::kFormatXMLENV},
        {"notes.txt", SERI::kFormatBinary, SERI::kFormatBinary},
        {"x.xml", SERI::kFormatText, SERI::kFormatText},
        {"UserSettings.oba", SERI::kFormatXMLENV, SERI::kFormatXMLENV},
        {"UserSettings.oba", 7, SERI::kFormatBinary},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SERI::resolveFormat(c.format, c.path), c.chosen) << c.path << " " << c.format;
        // This test creates none of these files, so the format has to be settled and reported even
        // when opening fails.
        CTextFileInput missing(c.path, c.format);
        EXPECT_EQ(missing.getFormat(), c.chosen) << c.path << " " << c.format;
    }
}

TEST_F(CTextFileTest, AnObjectIsStoredInTheStreamOfItsFormat)
{
    CZoo zoo;
    zoo.fill();
    struct Case {
        const char* path;
        std::filesystem::path file;
        std::string content;
    };
    // The paths also pin the mapping to disk: a backslash separates folders, and "V:\" stands for
    // the root itself, so "V:\Zoo.TXT" lands in root/Zoo.TXT.
    const Case cases[] = {
        {"x.xml", root / "x.xml", toXmlenv(zoo)},
        {"UserSettings.oba", root / "UserSettings.oba", toBinary(zoo)},
        {"PC_CARD\\zoo.txt", root / "PC_CARD" / "zoo.txt", toText(zoo)},
        {"V:\\Zoo.TXT", root / "Zoo.TXT", toText(zoo)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store(c.path, zoo), 1) << c.path;
        EXPECT_EQ(readFile(c.file), c.content) << c.path;

        CZoo copy;
        // The version is set by hand so that it can't be the reason for a difference between the
        // two binary images compared below.
        copy.version = zoo.version;
        EXPECT_EQ(load(c.path, copy), 1) << c.path;
        EXPECT_EQ(toBinary(copy), toBinary(zoo)) << c.path;
    }
}

TEST_F(CTextFileTest, TheFolderGoesInFrontOfTheName)
{
    CFixItem item(4, "four");
    ASSERT_EQ(store("PC_CARD\\Backup.oba", item), 1);
    CFixItem copy;
    // Folder and name are given apart here, whereas the file was stored under the joined path
    // "PC_CARD\Backup.oba". Finding the tag "four" proves that both spellings reach the same file.
    CTextFileInput in("Backup.oba", "PC_CARD", SERI::kFormatByPath, 0);
    in.streamComplexType(copy);
    EXPECT_EQ(in.getState(), 1);
    EXPECT_EQ(copy.tag, "four");
}

TEST_F(CTextFileTest, ReferencedObjectsFollowTheMainObject)
{
    struct Case {
        const char* path;
        std::string content;
    };
    std::unique_ptr<CFixHolder> holder(holderOf("main", 41));
    // The expected contents come from the plain streamers. These know nothing of the enclosing
    // root element, which the file output adds, so it is put around the XMLENV text by hand.
    const Case cases[] = {
        {"holder.oba", withReferences<SERI::CBinaryBufferWriter, SERI::CObj2ByteStream>(*holder)},
        {"holder.txt", withReferences<SERI::CStringBufferWriter, SERI::CObj2StringStreamer>(*holder)},
        {"holder.xml",
         "<root>\r\n" + withReferences<SERI::CStringBufferWriter, SERI::CObj2XMLENVStreamer>(*holder) + "</root>\r\n"},
    };
    for (const Case& c : cases) {
        {
            // The output lives in its own scope because the closing "</root>" is written when it
            // is destroyed; comparing the file any earlier would find it cut short.
            CTextFileOutput out(c.path, SERI::kFormatByPath);
            out.streamComplexType(*holder);
            // An assertion, not an expectation, because the next line indexes the list. The entry
            // is the address of holder->ref itself, so the holder has to outlive the list.
            ASSERT_EQ(out.getReferences()->size(), 1u) << c.path;
            EXPECT_EQ((*out.getReferences())[0], &holder->ref) << c.path;
            out.streamReferences();
            EXPECT_EQ(out.getState(), 1) << c.path;
        }
        EXPECT_EQ(readFile(root / c.path), c.content) << c.path;

        CFixHolder copy;
        CTextFileInput in(c.path, SERI::kFormatByPath);
        // Reading keeps the order of writing: the main object stands first in the stream and the
        // objects behind its references follow it.
        in.streamComplexType(copy);
        in.streamReferences();
        EXPECT_EQ(in.getState(), 1) << c.path;
        EXPECT_EQ(copy.name, "main") << c.path;
        // Stops the test on a null object, which the cast and access in the next statement would
        // dereference.
        ASSERT_NE(copy.ref.getObject(), nullptr) << c.path;
        EXPECT_EQ(static_cast<CFixTarget*>(copy.ref.getObject())->value, 41) << c.path;
    }
}

TEST_F(CTextFileTest, FortyThousandBytesReachTheFileInBlocks)
{
    CFixItem item(7, std::string(40000, 't'));
    struct Case {
        const char* path;
        std::size_t blocks;
    };
    // Binary and XMLENV strings reach the pending text in one piece, text ones staged;
    // an XMLENV file ends with "</root>" after the facade's last flush.
    for (const Case& c : {Case{"big.oba", 1}, Case{"big.txt", 2}, Case{"big.xml", 3}}) {
        // The recorder serves every round of the loop, so blocks from the previous file have to go
        // before the next store is counted.
        recorder().blocks.clear();
        EXPECT_EQ(store(c.path, item), 1) << c.path;
        const std::vector<std::int32_t>& blocks = recorder().blocks;
        ASSERT_EQ(blocks.size(), c.blocks) << c.path;
        // The first block goes out once the pending text has reached the threshold, not before.
        // The upper bound allows the 40000 characters of the string plus 512 bytes for what is
        // written around it.
        EXPECT_GE(blocks[0], SERI::CBufferedFileWriter::kThreshold) << c.path;
        EXPECT_LT(blocks[0], 40000 + 512) << c.path;
        std::uintmax_t total = 0;
        for (std::int32_t b : blocks) total += static_cast<std::uintmax_t>(b);
        // The recorded blocks have to add up to the file size, which shows that no bytes were
        // written twice, lost or sent past the recorder.
        EXPECT_EQ(total, std::filesystem::file_size(root / c.path)) << c.path;
        CFixItem copy;
        EXPECT_EQ(load(c.path, copy), 1) << c.path;
        EXPECT_EQ(copy.tag, item.tag) << c.path;
    }
}

TEST_F(CTextFileTest, AFailedStoreLeavesTheGoodFileInPlace)
{
    CFixItem item(7, std::string(60000, 'n'));
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Lowering just the soft limit lets the process raise it again later without privileges. A
    // file may now grow to 20000 bytes, far less than the 60000 of one item, so the store has to
    // fail on the way.
    small.rlim_cur = 20000;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it leaves the
    // write to fail with an error that the output can report.
    auto* previous = signal(SIGXFSZ, SIG_IGN);
    for (const char* path : {"UserSettings.oba", "notes.txt", "x.xml"}) {
        writeFile(root / path, "the good store");
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool okAfter = true;
        int state = 0;
        // State and isOK() are copied out through references because the output is destroyed
        // inside the lambda, and that destruction has to happen while the limit still holds.
        // Otherwise closing could write the file after all.
        testing_support::captureStdout([&] {
            CTextFileOutput out(path, SERI::kFormatByPath);
            // Opening succeeds, as the limit does not matter until bytes are written. The failure
            // shows up during streaming.
            EXPECT_TRUE(out.isOK()) << path;
            out.streamComplexType(item);
            out.streamComplexType(item);
            okAfter = out.isOK();
            state = out.getState();
        });
        // The limit applies to the whole process, so it is restored before the results are checked
        // and before the next round writes its file.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_FALSE(okAfter) << path;
        EXPECT_EQ(state, 2) << path;
        EXPECT_EQ(readFile(root / path), "the good store") << path;
    }
    signal(SIGXFSZ, previous);
    EXPECT_EQ(filesIn(root), (std::vector<std::string>{"UserSettings.oba", "notes.txt", "x.xml"})) << "no temporary file is left";
}

TEST_F(CTextFileTest, AFileThatCannotBeOpenedGivesNoStreamer)
{
    CFixItem item(3, "three");
    // Three reasons for failure: a path that leaves the root, a name that is a folder, and a
    // parent folder that does not exist.
    for (const char* path : {"..\\outside.oba", "PC_CARD", "no\\folder\\x.txt"}) {
        CTextFileOutput out(path, SERI::kFormatByPath);
        EXPECT_FALSE(out.isOK()) << path;
        EXPECT_EQ(out.getState(), 2) << path;
        EXPECT_EQ(out.getCurrentPos(), 0) << path;
        // Streaming and flushing without a streamer are ignored, so callers may go on without
        // asking isOK() first. writeComplexType() is stricter and asserts, as the death test below
        // shows.
        out.streamComplexType(item);
        out.flush();
    }
    EXPECT_FALSE(std::filesystem::exists(base / "outside.oba"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "PC_CARD"));
}

TEST_F(CTextFileTest, AMissingOrEmptyFileReadsNothing)
{
    writeFile(root / "empty.txt", "");
    writeFile(root / "empty.oba", "");
    // An empty file is treated like a missing one, in text and binary alike, and so is a member of
    // an archive that does not exist.
    for (const char* path : {"missing.oba", "missing.txt", "empty.txt", "empty.oba", "a.zip|b.txt"}) {
        CFixItem item(5, "kept");
        CTextFileInput in(path, SERI::kFormatByPath);
        EXPECT_FALSE(in.isOK()) << path;
        EXPECT_EQ(in.getState(), 2) << path;
        EXPECT_EQ(in.getCurrentPos(), 0) << path;
        // None of the reads may touch its target. The values 5, "kept" and 9 are set beforehand so
        // that any default written by a failed read would show.
        in.streamComplexType(item);
        std::int32_t value = 9;
        in.readLong(value);
        char byte = 'x';
        EXPECT_EQ(in.readRaw(&byte, 1), 0) << path;
        EXPECT_EQ(item.a, 5) << path;
        EXPECT_EQ(item.tag, "kept") << path;
        EXPECT_EQ(value, 9) << path;
    }
}

TEST_F(CTextFileTest, DamagedFilesGiveAStateAndNoCrash)
{
    CGolden golden;
    const std::string bytes = toBinary(golden);
    // The 32-bit count 3 in front of the values 1, 2, 3.
    const std::string values = bytesOf({3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    // The search has to succeed before the replacement, since npos as a position would make
    // replace() throw.
    const std::size_t at = bytes.find(values);
    ASSERT_NE(at, std::string::npos);
    std::string huge = bytes;
    // The low byte comes first, so these four bytes turn the count 3 into 0x7FFFFFFF, or
    // 2147483647. The length stays the same, and all other fields keep their place; just the count
    // is absurd.
    huge.replace(at, 4, bytesOf({0xFF, 0xFF, 0xFF, 0x7F}));
    writeFile(root / "huge.oba", huge);
    writeFile(root / "cut.oba", bytes.substr(0, bytes.size() / 2));
    writeFile(root / "cut.txt", toText(golden).substr(0, 40));

    struct Case {
        const char* path;
        int state;
    };
    // An impossible count gives state 3, whereas input that ends too early gives state 2. Callers
    // can tell the two kinds of damage apart.
    for (const Case& c : {Case{"huge.oba", 3}, Case{"cut.oba", 2}, Case{"cut.txt", 2}}) {
        CGolden copy;
        testing_support::captureStdout([&] { EXPECT_EQ(load(c.path, copy), c.state) << c.path; });
    }
}

TEST_F(CTextFileTest, AnArchiveMemberIsReadThroughItsContainer)
{
    // The type has to be registered before a path with "|" can be resolved to a member of a zip
    // file.
    FSAWin32::CZipFileContainer::registerContainerType();
    CZoo zoo;
    zoo.fill();
    const std::filesystem::path content = base / "content";
    std::filesystem::create_directories(content);
    writeFile(content / "B.txt", toText(zoo));
    writeFile(content / "b.oba", toBinary(zoo));
    // The members are packed in a folder outside the root, so below the root they exist inside the
    // archive alone. This needs a zip program on the machine; the assertion ends the test if the
    // command fails.
    ASSERT_TRUE(testing_support::runIn(content, "zip -q '" + (root / "a.zip").string() + "' B.txt b.oba"));

    // Neither the archive's name nor the member's is matched by case: "A.ZIP|B.TXT" finds B.txt in
    // a.zip, and "b.txt" finds it too.
    for (const char* path : {"a.zip|b.txt", "V:\\PC_CARD\\a.zip|b.oba", "A.ZIP|B.TXT"}) {
        CZoo copy;
        copy.version = zoo.version;
        EXPECT_EQ(load(path, copy), 1) << path;
        EXPECT_EQ(toBinary(copy), toBinary(zoo)) << path;
    }
}

TEST_F(CTextFileTest, FacadesOverAWriterOrReaderTheCallerHolds)
{
    CFixItem item(11, "eleven");
    std::string bytes;
    {
        // With no path to go by, the unknown format 7 falls back to binary. The string belongs to
        // the test and has to outlive the output that writes into it.
        CTextFileOutput out(CTextFileOutput::CWriterPtr(new SERI::CBinaryBufferWriter(bytes)), 7);
        EXPECT_EQ(out.getFormat(), SERI::kFormatBinary);
        out.streamComplexType(item);
        out.flush();
    }
    EXPECT_EQ(bytes, toBinary(item));

    const std::string text = toText(item);
    CFixItem copy;
    // The reader is given a pointer into text and its length, so text has to stay alive and
    // unchanged while the input is in use.
    CTextFileInput in(CTextFileInput::CReaderPtr(new SERI::CStringBufferReader(text.data(), int(text.size()))),
                      SERI::kFormatText);
    in.streamComplexType(copy);
    EXPECT_EQ(in.getState(), 1);
    EXPECT_EQ(copy.tag, "eleven");

    CTextFileInput drained(CTextFileInput::CReaderPtr(new SERI::CStringBufferReader(text.data(), 0)), 1);
    EXPECT_FALSE(drained.isOK()) << "a reader without input left gives no streamer";
    EXPECT_EQ(drained.getState(), 2);
}

TEST_F(CTextFileTest, OneObjectInAnXmlFileStandsInsideRoot)
{
    CFixItem item(5, "five");
    {
        CTextFileOutput out("x.xml", SERI::kFormatByPath);
        ASSERT_TRUE(out.isOK());
        out.streamComplexType(item);
        EXPECT_EQ(out.getState(), 1);
    }
    // Spells out the bytes once, without help from a streamer. A number is followed by a blank, as
    // in "<A>5 </A>", a string is not, and lines end in CR LF.
    EXPECT_EQ(readFile(root / "x.xml"),
              "<root>\r\n<CFixItem ID=\"0\" VERSION=\"0\">\r\n<A>5 </A>\r\n<Tag>five</Tag>\r\n</CFixItem>\r\n"
              "</root>\r\n");
}

TEST_F(CTextFileTest, ObjectsReadBackFromTheFileInEitherOrder)
{
    CFixItem first(1, "first");
    CFixOther second;
    second.a = 2;
    {
        CTextFileOutput out("two.xml", SERI::kFormatByPath);
        out.streamComplexType(first);
        out.streamComplexType(second);
    }
    // When the second object is read first, the input has to find CFixOther behind CFixItem and
    // afterwards go back for CFixItem. A reader that just moved forward through the file would
    // fail that round.
    for (bool secondFirst : {false, true}) {
        CFixItem a;
        CFixOther b;
        // The file was stored as "two.xml", so this also checks that names are found regardless of
        // case.
        CTextFileInput in("TWO.XML", SERI::kFormatByPath);
        ASSERT_TRUE(in.isOK());
        if (secondFirst) in.streamComplexType(b);
        in.streamComplexType(a);
        if (!secondFirst) in.streamComplexType(b);
        EXPECT_EQ(in.getState(), 1) << secondFirst;
        EXPECT_EQ(a.tag, "first") << secondFirst;
        EXPECT_EQ(b.a, 2) << secondFirst;
    }
}

TEST_F(CTextFileTest, AnXmlMemberIsReadThroughItsContainer)
{
    FSAWin32::CZipFileContainer::registerContainerType();
    CFixItem item(8, "from the archive");
    const std::filesystem::path content = base / "content";
    std::filesystem::create_directories(content);
    // toXmlenv() already includes the root element, so the member looks just like a file written
    // by CTextFileOutput.
    writeFile(content / "b.xml", toXmlenv(item));
    ASSERT_TRUE(testing_support::runIn(content, "zip -q '" + (root / "a.zip").string() + "' b.xml"));

    CFixItem copy;
    CTextFileInput in("a.zip|b.xml", SERI::kFormatByPath);
    in.streamComplexType(copy);
    EXPECT_EQ(in.getState(), 1);
    EXPECT_EQ(copy.a, 8);
    EXPECT_EQ(copy.tag, "from the archive");
}

TEST_F(CTextFileTest, AWriterThatFailedGetsNoClosingRoot)
{
    CFixItem item(5, "five");
    std::string text;
    auto* writer = new BreakableWriter(text);
    {
        CTextFileOutput out(CTextFileOutput::CWriterPtr(writer), SERI::kFormatXMLENV);
        out.streamComplexType(item);
        // The flag changes after the object was written but before the output is destroyed. The
        // destructor then sees a failed writer and leaves out the closing tag. The raw pointer is
        // meant for use inside this scope, while the output is alive.
        writer->ok = false;
    }
    const std::string whole = toXmlenv(item);
    // The expected text is the complete one without its last 9 characters, "</root>" plus CR LF.
    EXPECT_EQ(text, whole.substr(0, whole.size() - std::string("</root>\r\n").size()));
}

TEST_F(CTextFileTest, BrokenOrMissingXmlGivesAStateAndNoCrash)
{
    writeFile(root / "broken.xml", "<root>\r\n<CFixItem ID=\"0\" VERSION=\"0\">\r\n<A>5 </A>\r\n");
    writeFile(root / "other.xml", "<root>\r\n<CFixOther ID=\"0\" VERSION=\"0\">\r\n</CFixOther>\r\n</root>\r\n");
    struct Case {
        const char* path;
        int state;
    };
    // The first file breaks off inside an element and the second is well formed but holds no
    // CFixItem; both give 3. A file that can't be opened gives 2. The tag has to survive in each
    // case.
    for (const Case& c : {Case{"broken.xml", 3}, Case{"other.xml", 3}, Case{"missing.xml", 2}}) {
        CFixItem item(9, "kept");
        testing_support::captureStdout([&] {
            CTextFileInput in(c.path, SERI::kFormatByPath);
            in.streamComplexType(item);
            EXPECT_EQ(in.getState(), c.state) << c.path;
        });
        EXPECT_EQ(item.tag, "kept") << c.path;
    }
}

TEST_F(CTextFileTest, AReaderTheCallerHoldsIsParsedAsXmlenv)
{
    CFixItem item(3, "held");
    const std::string text = toXmlenv(item);
    CFixItem copy;
    // A reader has no file name to derive the format from, so XMLENV is requested explicitly.
    CTextFileInput in(CTextFileInput::CReaderPtr(new SERI::CStringBufferReader(text.data(), int(text.size()))),
                      SERI::kFormatXMLENV);
    in.streamComplexType(copy);
    EXPECT_EQ(in.getState(), 1);
    EXPECT_EQ(copy.tag, "held");
}

TEST(CTextFileDeathTest, FailedChecksOfTheCaller)
{
    ScopedOSService service;
    testing_support::TemporaryDataRoot folder;
    // This test runs without the fixture and installs the file access itself. The instance is
    // global, so it is deleted at the end to keep it from reaching other tests.
    FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder.root));
    CFixItem item(1, "x");
    EXPECT_DEATH(CTextFileInput(CTextFileInput::CReaderPtr(), 1), "Assertion failed!");
    EXPECT_DEATH(CTextFileOutput(CTextFileOutput::CWriterPtr(), 3), "Assertion failed!");
    // Opening "..\x.oba" fails quietly; it is the call to writeComplexType() without a streamer
    // that trips the assertion.
    EXPECT_DEATH(
        {
            CTextFileOutput out("..\\x.oba", 3);
            out.writeComplexType(item);
        },
        "Assertion failed!");
    FSAI::IAbstractFactory::deleteInstance();
}
