/*
 * Checks writing to and reading from files by name, as text or binary. Written values pass from a
 * stage to pending text and, past a threshold of 32,768 bytes, to the file in one block; flush and
 * the destructor send the rest. A reader finds its file by name and folder, with a second try in
 * some cases, or takes a member out of an archive when the name holds a bar. RecordingFileAccess
 * notes the opens and blocks, so the tests check the path taken as well as the content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/FSAWin32/CZipFileContainer.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CBufferedFileReader.h"
#include "serialisation/SERI/CBufferedFileWriter.h"
#include "serialisation/SERI/IFileContainer.h"
#include "support/FileAccessTesting.h"
#include "support/RecordingFileAccess.h"

using SERI::CBufferedFileReader;
using SERI::CBufferedFileWriter;
using testing_support::readFile;
using testing_support::RecordingFileAccess;
using testing_support::runIn;
using testing_support::textBytes;
using testing_support::writeFile;
using Open = RecordingFileAccess::Open;

namespace {

constexpr int kText = 1;
constexpr int kBinary = CBufferedFileReader::kBinary;

class CBufferedFileTest : public testing_support::FileAccessTest {
protected:
    CBufferedFileTest() : FileAccessTest(&RecordingFileAccess::make) {}
    // The factory is a shared instance that outlives the test, so its container is released here
    // and not carried into the next one.
    ~CBufferedFileTest() override { SERI::IFileContainer::CFactory::getInstance().releaseContainer(""); }

    RecordingFileAccess& recorder() { return RecordingFileAccess::installed(); }

    // Everything a text reader holds, character by character.
    static std::string textOf(CBufferedFileReader& reader)
    {
        std::string text;
        // hasMore must turn false with the last character. One round too many would append a zero
        // character and fail the comparison.
        while (reader.hasMore()) {
            char c = 0;
            reader.readChar(c);
            text += c;
        }
        return text;
    }
};

}  // namespace

TEST_F(CBufferedFileTest, FortyThousandBytesReachTheFileInBlocksOfTheThreshold)
{
    struct Case {
        const char* file;
        void (*write)(CBufferedFileWriter&);
        // The blocks seen while the writer is alive are kept apart from the full list, which also
        // has the rest written by the destructor.
        std::vector<std::int32_t> blocksWhileWriting;
        std::vector<std::int32_t> blocks;
    };
    const Case cases[] = {
        // 33 raw writes of 1000 bytes bring the pending text past 32,768.
        {"raw.txt",
         [](CBufferedFileWriter& w) {
             const std::string chunk(1000, 'r');
             for (int i = 0; i < 40; ++i) w.writeRaw(chunk.data(), 1000);
         },
         {33000},
         {33000, 7000}},
        // Characters reach the pending text in staged blocks of 480.
        {"characters.txt",
         [](CBufferedFileWriter& w) {
             // 68 blocks of 480 make 32,640, still below the threshold; the 69th brings 33,120,
             // which goes out at once. That leaves 40,000 - 33,120 = 6,880.
             for (int i = 0; i < 40000; ++i) w.writeChar('c');
         },
         {33120},
         {33120, 6880}},
    };
    for (const Case& c : cases) {
        recorder().blocks.clear();
        {
            CBufferedFileWriter writer(c.file, false);
            ASSERT_TRUE(writer.isOK());
            c.write(writer);
            EXPECT_EQ(recorder().blocks, c.blocksWhileWriting) << c.file;
            EXPECT_FALSE(std::filesystem::exists(root / c.file)) << c.file << ": the file appears when it is closed";
        }
        EXPECT_EQ(recorder().blocks, c.blocks) << c.file << ": the rest on destruction";
        const std::string content = readFile(root / c.file);
        EXPECT_EQ(content.size(), 40000u) << c.file;
        // All characters of a case are the same, so together with the size of 40,000 this shows
        // that no block was lost, doubled or mixed with other bytes.
        EXPECT_EQ(content.find_first_not_of(content[0]), std::string::npos) << c.file << ": no byte twice";
    }
}

TEST_F(CBufferedFileTest, TheRestReachesTheFileOnFlush)
{
    CBufferedFileWriter writer("PC_CARD\\log.txt", false);
    const std::string chunk(1000, 'x');
    for (int i = 0; i < 40; ++i) writer.writeRaw(chunk.data(), 1000);
    // The 7000 bytes left are far below the threshold, so it is the flush that sends them while
    // the writer is still alive.
    writer.flush();
    EXPECT_EQ(recorder().blocks, (std::vector<std::int32_t>{33000, 7000}));
    EXPECT_EQ(recorder().writerOpens, (std::vector<Open>{{1, "PC_CARD\\log.txt"}}));
}

TEST_F(CBufferedFileTest, CurrentPosIsTheFilePositionPlusThePendingText)
{
    CBufferedFileWriter text("five.txt", false);
    EXPECT_EQ(text.getCurrentPos(), 0);
    text.writeLong(5);
    text.flush();
    EXPECT_EQ(text.getCurrentPos(), 2) << "\"5 \"";

    CBufferedFileWriter binary("five.bin", true);
    binary.writeLong(5);
    // The four bytes of the long are still in the stage. CBinaryBufferWriter itself would count
    // them in its position.
    EXPECT_EQ(binary.getCurrentPos(), 0) << "staged bytes are not counted";
    // A raw write moves the stage to the pending text first, so the position jumps by 4 + 2.
    binary.writeRaw("ab", 2);
    EXPECT_EQ(binary.getCurrentPos(), 6);
    binary.flush();
    // The flush moves six bytes from the pending text to the file, so the sum of both stays the
    // same.
    EXPECT_EQ(binary.getCurrentPos(), 6);
}

TEST_F(CBufferedFileTest, SetCurrentPosWritesOverWhatWasWritten)
{
    {
        CBufferedFileWriter writer("pos.bin", true);
        writer.writeRaw("abcdef", 6);
        // Six bytes are still pending here. They must take their place at 0 before the position
        // moves, so that XY replaces cd and ef stays behind it.
        writer.setCurrentPos(2);
        writer.writeRaw("XY", 2);
    }
    // Read after the inner scope, since the file appears when the writer closes it.
    EXPECT_EQ(readFile(root / "pos.bin"), "abXYef");
}

TEST_F(CBufferedFileTest, AFileThatCannotBeOpenedLeavesTheWriterNotOK)
{
    // A path that leads above the root, an absolute path, and the name of a folder that exists.
    for (const char* path : {"..\\outside.txt", "/etc/qel-nothing.txt", "PC_CARD"}) {
        CBufferedFileWriter writer(path, false);
        EXPECT_FALSE(writer.isOK()) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(base / "outside.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "PC_CARD"));
}

TEST_F(CBufferedFileTest, ReadersFindTheFileByTheirNameAndFolder)
{
    // Each file's text names its place, so the content tells which one was opened. b.txt exists in
    // the root alone, to show that a file missing from an existing folder is not looked for there.
    writeFile(root / "ThreadOwnerData.xml", "root file");
    writeFile(root / "a.txt", "root a");
    writeFile(root / "PC_CARD" / "a.txt", "card a");
    writeFile(root / "b.txt", "root b");
    struct Case {
        const char* name;
        const char* folder;
        // The opens expected in order, each with its mode and path. A second entry means that the
        // first try failed and the bare name was tried.
        std::vector<Open> opens;
        const char* content;
    };
    const Case cases[] = {
        // A path with folders, on drive V: or not: the full path first, with mode 1.
        {"v:\\PC_CARD\\a.txt", "", {{1, "v:\\PC_CARD\\a.txt"}}, "card a"},
        {"PC_CARD\\a.txt", "", {{1, "PC_CARD\\a.txt"}}, "card a"},
        {"a.txt", "PC_CARD", {{1, "PC_CARD\\a.txt"}}, "card a"},
        {"a.txt", "PC_CARD\\", {{1, "PC_CARD\\a.txt"}}, "card a"},
        {"PC_CARD/a.txt", "", {{1, "PC_CARD/a.txt"}}, "card a"},
        {"a.txt", "V:\\pc_card", {{1, "V:\\pc_card\\a.txt"}}, "card a"},
        // ... then, only when the folder is not there, the last part with mode 0.
        {"V:\\THM\\ThreadOwnerData.xml", "", {{1, "V:\\THM\\ThreadOwnerData.xml"}, {0, "ThreadOwnerData.xml"}}, "root file"},
        {"PC_CARD\\b.txt", "", {{1, "PC_CARD\\b.txt"}}, ""},
        {"V:\\PC_CARD\\b.txt", "", {{1, "V:\\PC_CARD\\b.txt"}}, ""},
        // A bare name: mode 0 at once.
        {"a.txt", "", {{0, "a.txt"}}, "root a"},
        {"a.txt", "V:", {{0, "a.txt"}}, "root a"},
        {"V:\\a.txt", "", {{0, "a.txt"}}, "root a"},
    };
    for (const Case& c : cases) {
        // Cleared in each round so that the list holds the opens of this one reader.
        recorder().readerOpens.clear();
        CBufferedFileReader reader(c.name, c.folder, kText);
        EXPECT_EQ(recorder().readerOpens, c.opens) << c.name << " in " << c.folder;
        EXPECT_EQ(textOf(reader), c.content) << c.name << " in " << c.folder;
    }
}

TEST_F(CBufferedFileTest, AnArchivePathReadsTheMemberOfTheContainer)
{
    // The zip type must be registered before a path into an archive can be resolved.
    FSAWin32::CZipFileContainer::registerContainerType();
    const std::string script = "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"></CCmdComposite></OBJECT>";
    writeFile(base / "_Action_CalibrateTTA.xml", script);
    // zip runs inside base, so the member is stored under its bare name. The reads below ask for
    // it in lower case, so the member is found without regard to case.
    ASSERT_TRUE(runIn(base, "zip -q '" + (root / "startupscripts.zip").string() + "' _Action_CalibrateTTA.xml"));
    // A plain file of the same name is never looked at.
    writeFile(root / "startupscripts.zip|missing.xml", "plain");
    // No container type is registered here for this ending, so the name must give no input even
    // though a plain file of exactly that name exists.
    writeFile(root / "notes.rar|a.txt", "plain");

    // The folder argument makes no difference to an archive path: the archive in the root is found
    // each time.
    for (const char* folder : {"", "PC_CARD", "V:\\"}) {
        CBufferedFileReader reader("startupscripts.zip|_action_calibratetta.xml", folder, kText);
        EXPECT_EQ(textOf(reader), script) << folder;
    }
    // The root has no scripts folder, yet the archive is still found there by its last part.
    CBufferedFileReader onDrive("V:\\scripts\\startupscripts.zip|_action_calibratetta.xml", "", kText);
    EXPECT_EQ(textOf(onDrive), script);

    for (const char* name : {"startupscripts.zip|missing.xml", "missing.zip|a.xml", "notes.rar|a.txt"}) {
        recorder().readerOpens.clear();
        CBufferedFileReader reader(name, "", kText);
        EXPECT_FALSE(reader.hasMore()) << name;
        // Opening the archive itself would be fine; what must not happen is an open of the whole
        // name, bar included, as a plain file.
        for (const Open& open : recorder().readerOpens) EXPECT_NE(open.path, name);
    }
}

TEST_F(CBufferedFileTest, TextFilesWithoutContentGiveNoInput)
{
    writeFile(root / "empty.txt", "");
    writeFile(root / "short.txt", "the file says more than it gives");
    // Each read now gives at most ten bytes, fewer than short.txt holds. A text file that cannot
    // be read whole counts as one without content, not as a shortened one.
    recorder().readLimit = 10;
    for (const char* name : {"empty.txt", "short.txt", "missing.txt", "PC_CARD"}) {
        CBufferedFileReader reader(name, "", kText);
        EXPECT_FALSE(reader.hasMore()) << name;
        EXPECT_EQ(reader.getBytesLeft(), 0) << name;
    }
}

TEST_F(CBufferedFileTest, BinaryFilesAreReadThroughTheWindow)
{
    std::string bytes;
    {
        SERI::CBinaryBufferWriter writer(bytes);
        for (std::int32_t i = 0; i < 5000; ++i) writer.writeLong(i);
    }
    writeFile(root / "UserSettings.oba", bytes);
    // The Backup folder does not exist, so the reader falls back to the file of that name in the
    // root.
    CBufferedFileReader reader("V:\\PC_CARD\\Backup\\UserSettings.oba", "", kBinary);
    EXPECT_EQ(reader.getBytesLeft(), 20000);
    std::int32_t value = -1;
    // 5000 longs make 20,000 bytes, more than two windows of 8192, so the loop goes through
    // reloads.
    for (std::int32_t i = 0; i < 5000; ++i) {
        reader.readLong(value);
        ASSERT_EQ(value, i);
    }
    EXPECT_EQ(reader.getCurrentPos(), 20000);
    // This read finds no bytes left, and it is after this failure that hasMore must be false.
    reader.readLong(value);
    EXPECT_FALSE(reader.hasMore());
}

TEST_F(CBufferedFileTest, TextIsParsedInPlace)
{
    // A space ends each number, and quotes enclose the string, so the space inside it does not end
    // it. A backslash before a quote makes the quote part of the text.
    writeFile(root / "values.txt", "12 -7 \"a \\\"q\\\"\" 2.5e+00 ");
    CBufferedFileReader reader("values.txt", "", kText);
    std::int32_t a = 0, b = 0;
    std::string s;
    double d = 0;
    reader.readLong(a).readLong(b).readString(s).readDouble(d);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -7);
    EXPECT_EQ(s, "a \"q\"");
    EXPECT_EQ(d, 2.5);
}
