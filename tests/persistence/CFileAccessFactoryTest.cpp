/*
 * Exercises file access as callers see it: readers, writers, folder operations, enumeration and
 * name patterns, run against a temporary data root. The fixture's tests go through files() and
 * then look at the disk itself with readFile or std::filesystem, so that a wrong return value and
 * a wrong effect both show. Writers are reset or leave their scope before the content is checked,
 * because closing is what completes a store. Captured standard output separates an ordinary
 * missing file, which prints nothing, from a refused path, which prints an error line.
 */
#include "support/FileAccessTesting.h"

#include <memory>
#include <vector>

#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IWriter.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using FSAI::IReader;
using FSAI::IWriter;

using CFileAccessFactoryTest = FileAccessTest;

TEST_F(CFileAccessFactoryTest, InstanceIsInstalledAndRootIsTheCurrentFolder)
{
    auto* factory = dynamic_cast<FSAWin32::CFileAccessFactory*>(FSAI::IAbstractFactory::getInstance());
    ASSERT_NE(factory, nullptr);
    // The temporary folder may be reached through a link, so both sides are compared in resolved
    // form; current_path() gives a resolved path as well.
    EXPECT_EQ(factory->getDataRoot(), fs::weakly_canonical(root));
    EXPECT_EQ(fs::current_path(), fs::weakly_canonical(root));
    EXPECT_EQ(files().getBootloaderVersion(), "Undefined Bootloader Version");
    EXPECT_GT(files().getFreeBytes(), 0u);
    EXPECT_GE(files().getTotalBytes(), files().getFreeBytes());
}

// Runs without the fixture, under which an instance is already installed, so that the first
// setInstance() here succeeds and only the second one fails.
TEST(CFileAccessFactoryInstanceTest, SecondInstallationIsAFailedCheck)
{
    ScopedOSService service;
    const fs::path folder = fs::temp_directory_path();
    FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder));
    // The death test runs the statement in a child process, so this process keeps the first
    // instance and can still delete it below.
    EXPECT_DEATH(FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder)), "");
    // Also lets later tests of the same process install their own instance, which setInstance()
    // would refuse while this one stands.
    FSAI::IAbstractFactory::deleteInstance();
    EXPECT_EQ(FSAI::IAbstractFactory::getInstance(), nullptr);
    FSAI::IAbstractFactory::deleteInstance();  // nothing when none
}

TEST_F(CFileAccessFactoryTest, WriterCreatesTheFileUnderItsFolderAndReaderReadsItBack)
{
    // The caller owns the writer. With true it replaces the content of the file; with false it
    // updates what is there.
    std::unique_ptr<IWriter> writer(files().openWriter(1, "PC_CARD\\a.txt", true));
    ASSERT_TRUE(writer && writer->isGood());
    EXPECT_EQ(writer->write("hello ", 6), 6);
    EXPECT_EQ(writer->write("world", 5), 5);
    EXPECT_EQ(writer->getPosition(), 11);
    // Closing puts the file under its final name, so this has to come before the read below.
    writer.reset();
    EXPECT_EQ(readFile(root / "PC_CARD" / "a.txt"), "hello world");

    // Drive V: stands for the data root and case is ignored, so this finds PC_CARD/a.txt written
    // above.
    MMU::CRcPtr<IReader> reader(files().openReader(1, "V:\\pc_card\\A.TXT"));
    ASSERT_TRUE(reader->isGood());
    EXPECT_EQ(readAll(reader.get()), "hello world");
    // Reading up to the end leaves the reader not good. A read in that state returns 0 and stores
    // nothing, so the null buffer does no harm.
    EXPECT_FALSE(reader->isGood());
    EXPECT_EQ(reader->read(nullptr, 3), 0);
    // A successful seek makes the reader usable again after the end: 11 bytes less 5 is position
    // 6, where "world" starts.
    EXPECT_TRUE(reader->seek(-5, FSAI::kFromEnd));
    EXPECT_EQ(reader->getPosition(), 6);
    EXPECT_EQ(readAll(reader.get()), "world");
    EXPECT_TRUE(reader->seek(0, FSAI::kFromStart));
    EXPECT_TRUE(reader->seek(2, FSAI::kFromCurrent));
    EXPECT_EQ(reader->getPosition(), 2);
    // A target before the start of the file fails and leaves the reader not good.
    EXPECT_FALSE(reader->seek(-1, FSAI::kFromStart));
    EXPECT_FALSE(reader->isGood());
}

TEST_F(CFileAccessFactoryTest, ThreadConfigurationOnDriveVResolves)
{
    fs::create_directories(root / "THM");
    writeFile(root / "THM" / "ThreadOwnerData.xml", "<OBJECT/>");
    MMU::CRcPtr<IReader> reader(files().openReader(1, "V:\\THM\\ThreadOwnerData.xml"));
    EXPECT_EQ(readAll(reader.get()), "<OBJECT/>");
    EXPECT_TRUE(files().exists("V:\\THM\\ThreadOwnerData.xml"));
}

TEST_F(CFileAccessFactoryTest, BareArchiveNameFindsAnotherCase)
{
    writeFile(root / "UI_Graphics.ZIP", "zip bytes");
    MMU::CRcPtr<IReader> reader(files().openReader(0, "ui_graphics.zip"));
    EXPECT_EQ(readAll(reader.get()), "zip bytes");
}

// Opening gives an object even when it fails, so callers test isGood() and not the pointer. Such
// an object answers each call with a failure value: 0 bytes, false or position -1.
TEST_F(CFileAccessFactoryTest, MissingFilesAndFoldersGiveReadersAndWritersThatAreNotGood)
{
    // A failed ASSERT inside the lambda leaves only the lambda; the checks after the capture still
    // run.
    const std::string out = captureStdout([&] {
        MMU::CRcPtr<IReader> reader(files().openReader(0, "missing.txt"));
        ASSERT_NE(reader.get(), nullptr);
        EXPECT_FALSE(reader->isGood());
        char c;
        EXPECT_EQ(reader->read(&c, 1), 0);
        EXPECT_FALSE(reader->seek(0, FSAI::kFromStart));
        EXPECT_EQ(reader->getPosition(), -1);
        // Linux lets a folder be opened for reading, so a successful open alone does not make a
        // good reader.
        MMU::CRcPtr<IReader> folder(files().openReader(0, "PC_CARD"));
        EXPECT_FALSE(folder->isGood());
        // A writer does not make missing parent folders; NoFolder must still be absent afterwards.
        std::unique_ptr<IWriter> writer(files().openWriter(1, "NoFolder\\a.txt", true));
        ASSERT_NE(writer, nullptr);
        EXPECT_FALSE(writer->isGood());
        EXPECT_EQ(writer->write("x", 1), 0);
        std::unique_ptr<IWriter> onFolder(files().openWriter(0, "PC_CARD", true));
        EXPECT_FALSE(onFolder->isGood());
    });
    EXPECT_EQ(out, "");  // an ordinary missing file is no error
    EXPECT_FALSE(fs::exists(root / "NoFolder"));
    EXPECT_TRUE(fs::is_directory(root / "PC_CARD"));
}

TEST_F(CFileAccessFactoryTest, PathsOutsideTheRootAreRefusedAndLeaveNothingBehind)
{
    // This file lies beside the root, so a path that got out could read, change or remove it.
    writeFile(base / "outside.txt", "keep");
    const std::string absolute = (base / "outside.txt").string();
    const std::string out = captureStdout([&] {
        // The third path goes down one folder and up two, which ends at x beside the root. The
        // absolute path names a file that exists, so there a false result comes from the refusal
        // and not from a missing file.
        for (const std::string& path : std::vector<std::string>{"..\\x", "../x", "PC_CARD\\..\\..\\x", absolute, "C:\\x"}) {
            // Both modes are tried because a writer for update creates missing files too.
            for (bool create : {true, false}) {
                std::unique_ptr<IWriter> writer(files().openWriter(1, path, create));
                ASSERT_NE(writer, nullptr);
                EXPECT_FALSE(writer->isGood()) << path;
                EXPECT_EQ(writer->write("bad", 3), 0);
            }
            EXPECT_FALSE(files().createFolder(path));
            EXPECT_FALSE(files().removeFile(path));
            EXPECT_FALSE(files().exists(path));
        }
        MMU::CRcPtr<IReader> reader(files().openReader(1, "/etc/passwd"));
        EXPECT_FALSE(reader->isGood());
        EXPECT_FALSE(files().renameFile("PC_CARD\\a.txt", "..\\x"));
        EXPECT_FALSE(files().renameFile(absolute, "moved.txt"));
    });
    // The message quotes the path as the caller wrote it, with its backslashes.
    EXPECT_NE(out.find("FSAWin32/Error/Default> path refused, it leaves the data root: ..\\x"), std::string::npos)
        << out;
    EXPECT_NE(out.find("FSAWin32/Error/Default> path refused, it leaves the data root: /etc/passwd"), std::string::npos);
    EXPECT_NE(out.find("path refused, it leaves the data root: C:\\x"), std::string::npos);
    // Lists the whole tree below base, where the relative paths would have landed. It is sorted
    // because directory iteration has no fixed order.
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(base)) left.push_back(fs::relative(entry.path(), base));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"outside.txt", "root", "root/PC_CARD"}));
    EXPECT_EQ(readFile(base / "outside.txt"), "keep");
}

TEST_F(CFileAccessFactoryTest, UpdateWriterKeepsContentAndCreatesMissingFiles)
{
    writeFile(root / "log.bin", "0123456789");
    {
        // The inner scope closes the writer before the file is read back.
        std::unique_ptr<IWriter> writer(files().openWriter(0, "log.bin", false));
        ASSERT_TRUE(writer->isGood());
        EXPECT_EQ(writer->getPosition(), 0);
        EXPECT_TRUE(writer->seek(0, FSAI::kFromEnd));
        EXPECT_EQ(writer->getPosition(), 10);
        EXPECT_EQ(writer->write("ab", 2), 2);
        // After the append the file is 0123456789ab; X then overwrites the byte at position 1 and
        // the rest stays, which gives 0X23456789ab.
        EXPECT_TRUE(writer->seek(1, FSAI::kFromStart));
        EXPECT_EQ(writer->write("X", 1), 1);
    }
    EXPECT_EQ(readFile(root / "log.bin"), "0X23456789ab");
    {
        std::unique_ptr<IWriter> writer(files().openWriter(0, "new.bin", false));
        ASSERT_TRUE(writer->isGood());
        EXPECT_EQ(writer->write("n", 1), 1);
    }
    EXPECT_EQ(readFile(root / "new.bin"), "n");
}

TEST_F(CFileAccessFactoryTest, RemoveRenameExistsAndCreateFolder)
{
    writeFile(root / "a.txt", "a");
    writeFile(root / "b.txt", "b");
    EXPECT_TRUE(files().renameFile("A.TXT", "PC_CARD\\c.txt"));
    EXPECT_EQ(readFile(root / "PC_CARD" / "c.txt"), "a");
    EXPECT_FALSE(files().exists("a.txt"));
    // The target resolves to the existing PC_CARD/c.txt in spite of its case, so no second file
    // C.txt appears beside it.
    EXPECT_TRUE(files().renameFile("b.txt", "pc_card/C.txt"));  // replaces the file
    EXPECT_EQ(readFile(root / "PC_CARD" / "c.txt"), "b");
    EXPECT_FALSE(files().renameFile("gone.txt", "x.txt"));

    EXPECT_TRUE(files().removeFile("PC_CARD\\C.TXT"));
    EXPECT_FALSE(files().removeFile("PC_CARD\\c.txt"));  // already gone
    EXPECT_FALSE(files().removeFile("PC_CARD"));         // folders are not files
    EXPECT_TRUE(fs::is_directory(root / "PC_CARD"));

    EXPECT_TRUE(files().createFolder("PC_CARD/Backup"));
    EXPECT_TRUE(files().createFolder("PC_CARD/Backup"));  // an existing folder is fine
    EXPECT_TRUE(fs::is_directory(root / "PC_CARD" / "Backup"));
    // Missing parents are made as well: neither New nor Deep exists before this call.
    EXPECT_TRUE(files().createFolder("New\\Deep"));
    EXPECT_TRUE(fs::is_directory(root / "New" / "Deep"));
    // exists() answers for folders too, and ignores case in each part of the path.
    EXPECT_TRUE(files().exists("pc_card\\backup"));
}

// A temporary file is named with a leading dot, the target's name, a process id, a number and
// .tmp. The constructor of the factory removes those whose process is gone, and those with its own
// process id that are older than the process, since ids are reused.
TEST_F(CFileAccessFactoryTest, MakingItRemovesTheTemporaryFilesOfStoresThatDidNotFinish)
{
    // The parent serves as another process that is still running.
    const std::string self = std::to_string(::getpid()), parent = std::to_string(::getppid());
    struct Case {
        fs::path file;
        bool stale;
    };
    // 2147483646 is above the process ids Linux hands out. The last three names miss the pattern:
    // no leading dot, no process id, or letters where a number belongs. The order matters, as the
    // third entry is changed by its index below.
    const Case cases[] = {
        {root / ".UserSettings.oba.2147483646.0.tmp", true},   // its process is gone
        {root / "PC_CARD" / ".catalog.oba.2147483646.7.tmp", true},
        {root / (".EEPROM." + self + ".1.tmp"), true},          // older than this process
        {root / (".EEPROM." + self + ".2.tmp"), false},         // a store of this process
        {root / (".EEPROM." + parent + ".3.tmp"), false},       // of a process still running
        {root / "notes.tmp", false},
        {root / ".notes.tmp", false},
        {root / ".a.b.x1.tmp", false},
    };
    for (const Case& c : cases) writeFile(c.file, "partial");
    // The files were just written and so are newer than this process. Moving this one back an hour
    // makes it look like the leftover of an earlier process with the same id.
    fs::last_write_time(cases[2].file, fs::file_time_type::clock::now() - std::chrono::hours(1));

    // Constructed directly and not installed, because the fixture's instance is still in place.
    const std::string out = captureStdout([&] { FSAWin32::CFileAccessFactory restarted(root); });
    for (const Case& c : cases) EXPECT_EQ(fs::exists(c.file), !c.stale) << c.file;
    EXPECT_NE(out.find("removed 3 temporary files left by stores that did not finish"), std::string::npos) << out;
}

TEST_F(CFileAccessFactoryTest, EnumerationListsMatchingFilesOfTheRoot)
{
    for (const char* name : {"ui_language_english.zip", "UI_Language_Deutsch.zip", "ui_graphics.zip", "a.txt"})
        writeFile(root / name, "x");
    // Its name fits both patterns below, yet it must not be listed: enumeration gives files only.
    fs::create_directories(root / "ui_language_folder.zip");
    MMU::CRcPtr<FSAI::IFileEnumerator> all = files().enumerate("*");
    // The order ignores case. Plain byte order would put UI_Language_Deutsch.zip before a.txt.
    EXPECT_EQ(namesOf(all.get()), (std::vector<std::string>{"a.txt", "ui_graphics.zip", "UI_Language_Deutsch.zip",
                                                       "ui_language_english.zip"}));
    MMU::CRcPtr<FSAI::IFileEnumerator> languages = files().enumerate("ui_language_*.ZIP");
    // The enumerator starts before the first entry, so moveNext() comes before getEntry(). Past
    // the end the entry has an empty name.
    ASSERT_TRUE(languages->moveNext());
    EXPECT_EQ(languages->getEntry().getName(), "UI_Language_Deutsch.zip");
    ASSERT_TRUE(languages->moveNext());
    EXPECT_EQ(languages->getEntry().getName(), "ui_language_english.zip");
    EXPECT_FALSE(languages->moveNext());
    EXPECT_EQ(languages->getEntry().getName(), "");
    EXPECT_FALSE(files().enumerate("*.none")->hasNext());
}

TEST(FileNamePatternTest, WildcardsIgnoringCase)
{
    // A star matches any run of characters, even none, and a question mark exactly one, so a?c
    // takes abc but not ac. The underscore is an ordinary character: *_.png takes wall_.png but
    // not wall.png.
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*", "", true},           {"*", "a.xml", true},          {"*.xml", "A.XML", true},
        {"*.xml", "a.xml.bak", false}, {"*_.png", "wall_.png", true}, {"*_.png", "wall.png", false},
        {"a?c", "abc", true},      {"a?c", "ac", false},          {"*a*a*", "banana", true},
        {"", "", true},            {"", "a", false},              {"ui_language_*", "UI_LANGUAGE_x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FSAI::matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

}  // namespace
