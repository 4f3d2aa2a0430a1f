/*
 * Tests that a store through a replacing writer is all or nothing: the bytes go to a hidden
 * temporary file in the same folder, which takes the target's name only on a good close. The tests
 * break a store off by a failed seek, a discard, a file size limit, SIGKILL and the end of the
 * process, then check that the target is whole. CStoresInFlight keeps state for the whole process:
 * after endAll() no store begins until reopen().
 */
#include "support/FileAccessTesting.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <thread>

#include "persistence/FSAI/CStoresInFlight.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IWriter.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using FSAI::IWriter;

class CFileWriterTest : public FileAccessTest {
protected:
    // Names of the files in the root other than the folder PC_CARD.
    std::vector<std::string> rootFiles()
    {
        std::vector<std::string> names;
        // Reads the folder directly because enumerate() hides the temporary files that these tests
        // look for.
        for (const auto& entry : fs::directory_iterator(root))
            if (entry.path().filename() != "PC_CARD") names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A stored object of the n-th store: a header, a body and an end mark.
    static std::string storeContent(int n)
    {
        // The number starts at offset 6, after "store ", so a test can read it back with substr(6)
        // and rebuild the whole content. A cut or mixed file then differs from it.
        return "store " + std::to_string(n) + "\n" + textBytes(65536, static_cast<unsigned>(n)) + "end\n";
    }
};

TEST_F(CFileWriterTest, ReplacingWriterPutsTheNewFileInPlaceOnlyWhenClosed)
{
    writeFile(root / "UserSettings.oba", "old content");
    // 0640 differs from the usual mode of a new file, so the check after closing shows that the
    // old file's permissions are carried over.
    fs::permissions(root / "UserSettings.oba", fs::perms(0640));
    std::unique_ptr<IWriter> writer(files().openWriter(0, "usersettings.OBA", true));
    ASSERT_TRUE(writer->isGood());
    EXPECT_EQ(writer->getPosition(), 0);
    EXPECT_EQ(writer->write("new", 3), 3);
    EXPECT_EQ(readFile(root / "UserSettings.oba"), "old content");
    EXPECT_EQ(files().enumerate("*")->hasNext(), true);
    EXPECT_EQ(files().enumerate("*")->next().getName(), "UserSettings.oba");  // the temporary file is hidden
    writer.reset();
    EXPECT_EQ(readFile(root / "UserSettings.oba"), "new");
    EXPECT_EQ(fs::status(root / "UserSettings.oba").permissions(), fs::perms(0640));
    EXPECT_EQ(rootFiles(), std::vector<std::string>{"UserSettings.oba"});
}

TEST_F(CFileWriterTest, FailedSeekDropsTheStoreAndKeepsTheOldFile)
{
    writeFile(root / "x.xml", "good");
    std::unique_ptr<IWriter> writer(files().openWriter(0, "x.xml", true));
    EXPECT_EQ(writer->write("par", 3), 3);
    // The failure sticks: later writes take nothing, and closing drops the temporary file instead
    // of putting a partial one in place.
    EXPECT_FALSE(writer->seek(-10, FSAI::kFromStart));
    EXPECT_FALSE(writer->isGood());
    EXPECT_EQ(writer->write("tial", 4), 0);
    // The error line is printed on closing, so the capture surrounds the reset.
    const std::string out = captureStdout([&] { writer.reset(); });
    EXPECT_NE(out.find("FSAWin32/Error/Default> file not stored, a write failed: "), std::string::npos) << out;
    EXPECT_EQ(readFile(root / "x.xml"), "good");
    EXPECT_EQ(rootFiles(), std::vector<std::string>{"x.xml"});
}

TEST_F(CFileWriterTest, ADiscardedStoreKeepsTheOldFileWithoutAReport)
{
    writeFile(root / "x.xml", "good");
    std::unique_ptr<IWriter> writer(files().openWriter(0, "x.xml", true));
    EXPECT_EQ(writer->write("part", 4), 4);
    // Ends the store like a failure does, but as the caller's choice, so closing prints nothing.
    writer->discard();
    EXPECT_FALSE(writer->isGood());
    EXPECT_EQ(writer->write("more", 4), 0);
    EXPECT_EQ(captureStdout([&] { writer.reset(); }), "");
    EXPECT_EQ(readFile(root / "x.xml"), "good");
    EXPECT_EQ(rootFiles(), std::vector<std::string>{"x.xml"});

    std::unique_ptr<IWriter> update(files().openWriter(0, "x.xml", false));
    update->discard();
    EXPECT_EQ(update->write("bad", 3), 0) << "a writer for update stops writing";
    update.reset();
    EXPECT_EQ(readFile(root / "x.xml"), "good");
}

TEST_F(CFileWriterTest, StoreThatRunsOutOfSpaceKeepsTheOldFile)
{
    writeFile(root / "x.xml", "good");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Stands in for a full disk: writing beyond 50000 bytes of a file fails, halfway through the
    // 100000 bytes below.
    small.rlim_cur = 50000;
    // By default this signal ends the process. It is ignored before the limit is set, so that the
    // write returns an error instead.
    auto* previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string bytes = textBytes(100000, 1);
    std::int32_t written = 0;
    bool good = true;
    // The writer is closed at the end of the lambda, while the limit still holds and the output is
    // still captured.
    const std::string out = captureStdout([&] {
        std::unique_ptr<IWriter> writer(files().openWriter(0, "x.xml", true));
        for (std::size_t at = 0; at < bytes.size(); at += 1000) written += writer->write(bytes.data() + at, 1000);
        good = writer->isGood();
    });
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_LT(written, 100000);
    EXPECT_FALSE(good);
    EXPECT_NE(out.find("file not stored"), std::string::npos);
    EXPECT_EQ(readFile(root / "x.xml"), "good");
    EXPECT_EQ(rootFiles(), std::vector<std::string>{"x.xml"});
}

TEST_F(CFileWriterTest, KillDuringRepeatedStoresLeavesAWholeFile)
{
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(progress[0]);
        for (int n = 0; n < 1000; ++n) {
            std::unique_ptr<IWriter> writer(files().openWriter(0, "UserSettings.oba", true));
            const std::string content = storeContent(n);
            // Small blocks leave many points where the kill can fall: store 0 has 8 + 65536 + 4 =
            // 65548 bytes, sixteen blocks of 4096 and one of 12.
            for (std::size_t at = 0; at < content.size(); at += 4096)
                writer->write(content.data() + at, static_cast<std::int32_t>(std::min<std::size_t>(4096, content.size() - at)));
            // Closed before the tick is sent, so each tick stands for a store that is in place.
            writer.reset();
            const char tick = 1;
            if (write(progress[1], &tick, 1) != 1) _exit(1);
        }
        // Leaves without returning from the test, which would run the fixture's clean-up in the
        // child as well.
        _exit(0);
    }
    // With its own write end closed, the parent reads an end of file if the child dies early,
    // instead of waiting forever.
    close(progress[1]);
    char tick;
    for (int stores = 0; stores < 20; ++stores) ASSERT_EQ(read(progress[0], &tick, 1), 1);
    // SIGKILL leaves no chance to clean up, so a temporary file may remain and only the target is
    // checked.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(progress[0]);
    const std::string stored = readFile(root / "UserSettings.oba");
    const int n = std::stoi(stored.substr(6));
    // Twenty ticks mean that stores 0 to 19 are complete; the child may be further on by now.
    EXPECT_GE(n, 19);
    EXPECT_EQ(stored, storeContent(n));
}

// The end of the process: a store under way is abandoned whole (its temporary file goes, the
// old file stays), and none begins any more.
TEST_F(CFileWriterTest, TheEndOfTheProcessAbandonsAStoreInFlightAndBeginsNone)
{
    writeFile(root / "UserSettings.oba", "old content");
    std::unique_ptr<IWriter> writer(files().openWriter(0, "UserSettings.oba", true));
    ASSERT_TRUE(writer->isGood());
    EXPECT_EQ(writer->write("new", 3), 3);
    // The old file and the temporary file of the open writer.
    ASSERT_EQ(rootFiles().size(), 2u);
    EXPECT_TRUE(FSAI::CStoresInFlight::endAll(std::chrono::seconds(1)));
    EXPECT_EQ(rootFiles(), std::vector<std::string>{"UserSettings.oba"});
    // Its store was abandoned by endAll(), so closing reports false and leaves the old file alone.
    EXPECT_FALSE(writer->close());
    EXPECT_EQ(readFile(root / "UserSettings.oba"), "old content");
    std::unique_ptr<IWriter> later(files().openWriter(0, "UserSettings.oba", true));
    EXPECT_FALSE(later->isGood());
    later.reset();
    // Without this, no later test in the same process could store anything.
    FSAI::CStoresInFlight::reopen();
    EXPECT_EQ(rootFiles(), std::vector<std::string>{"UserSettings.oba"});
    std::unique_ptr<IWriter> again(files().openWriter(0, "UserSettings.oba", true));
    EXPECT_EQ(again->write("new", 3), 3);
    EXPECT_TRUE(again->close());
    EXPECT_EQ(readFile(root / "UserSettings.oba"), "new");
}

// A process that ends while another thread stores over and over leaves a whole file and no
// temporary file, however the end meets the store.
TEST_F(CFileWriterTest, AProcessEndingWhileAThreadStoresLeavesAWholeFileAndNoTemporary)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The thread stores without end and is detached, because only the end of the process
            // stops it.
            std::thread([this] {
                for (int n = 0;; ++n) {
                    std::unique_ptr<IWriter> writer(files().openWriter(0, "UserSettings.oba", true));
                    const std::string content = storeContent(n);
                    for (std::size_t at = 0; at < content.size(); at += 4096)
                        writer->write(content.data() + at, static_cast<std::int32_t>(std::min<std::size_t>(4096, content.size() - at)));
                }
            }).detach();
            // The wait grows from 0 to 9.5 milliseconds over the rounds, so that the end meets the
            // store at different points.
            std::this_thread::sleep_for(std::chrono::microseconds(500 * round));
            FSAI::CStoresInFlight::endAll(std::chrono::seconds(5));
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::vector<std::string> names = rootFiles();
        EXPECT_LE(names.size(), 1u) << names.back();
        // A process may end before its first store is complete. Once a file is there, it stays for
        // the later rounds.
        if (names.empty()) continue;
        const std::string stored = readFile(root / "UserSettings.oba");
        EXPECT_EQ(stored, storeContent(std::stoi(stored.substr(6))));
    }
}

}  // namespace
