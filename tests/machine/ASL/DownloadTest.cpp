// The sensor foot's firmware download against a bootloader played by the test (a flash of
// its own, faults on request) on stepped time, and against the emulated foot of the shipped
// machine with the shipped firmware file.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "HexTesting.h"
#include "KmtTesting.h"
#include "emulator/EmulatorTesting.h"
#include "machine/ASL/CPage.h"
#include "support/FileAccessTesting.h"

using namespace kmt_testing;
using ASL::CDownload;

namespace {

// The table row ending in "00.34", which SetUp adds, leads the download to this name; the emulated
// test shows the same rule with "00.33" and KMTApplication0033.hex.
constexpr const char* kFile = "KMTApplication0034.hex";

// A sensor foot's bootloader: its flash, its page buffer and its address; it starts in its
// application. Requests are numbered by kind; a fault answers one of them wrongly.
class BootloaderFoot {
public:
    // Answers one request as the foot would, changing its state on the way. It holds the mutex
    // throughout, so flashCopy never sees a half-written page.
    Bytes answer(const Bytes& request)
    {
        std::lock_guard lock(m_mutex);
        const std::uint8_t letter = request.empty() ? 0 : request[0];
        // Counted before the silent check, so a request left unanswered uses up a number too. The
        // counts go on over the runs of one test and are never reset.
        const std::int32_t n = ++m_counts[letter];
        if (silent.count(letter) != 0) return {};
        // The front letter is used up until one is left, which then answers every later 'J': "ap"
        // gives a, p, p and so on. While the string is not empty the application flag has no say.
        if (letter == 'J' && modeAnswers.size() > 0) {
            const char mode = modeAnswers.front();
            if (modeAnswers.size() > 1) modeAnswers.erase(modeAnswers.begin());
            return Bytes{static_cast<std::uint8_t>(mode)};
        }
        switch (letter) {
        case 'J': return Bytes{static_cast<std::uint8_t>(application ? 'a' : 'p')};
        case 'B': return bytes("B0027");
        case 'E': return bytes("E0033");
        case 'H': return bytes("H0030");
        case 'P': application = false; return Bytes{0x06};
        case 'S': return Bytes{'S', pageSizeWords};
        case 'e': flash.clear(); ++erases; return Bytes{0x06};
        case 0x40:
            // The address counts words, high byte first: 0x00 0x80 stands for word 0x80, which is
            // byte 0x0100 of the flash.
            address = static_cast<std::uint32_t>(request[1] * 256 + request[2]);
            // Each address request starts the read-back anew at that address, which is what lets a
            // failed verification begin again.
            readAt = 0;
            return Bytes{0x06};
        case 'M': {
            const std::uint32_t words = request[1];
            buffer.assign(request.begin() + 2, request.end());
            // A failed fill claims one word too many but still names the right addresses, so the
            // count is the only thing the download can notice.
            const std::uint32_t count = failedFills.count(n) != 0 ? words + 1 : words;
            // The count, the start address and the address after the last word: 32 words at 0x0080
            // give 0x20, 0x00, 0x80, 0x00, 0xA0.
            return Bytes{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(address >> 8),
                         static_cast<std::uint8_t>(address), static_cast<std::uint8_t>((address + words) >> 8),
                         static_cast<std::uint8_t>(address + words)};
        }
        case 'm':
            // Only this step changes the flash; a fill alone stays in the buffer. The word address
            // is doubled because the map is keyed by bytes.
            for (std::size_t i = 0; i < buffer.size(); ++i) flash[address * 2 + i] = buffer[i];
            return Bytes{0x06};
        case 'R': {
            // Reading runs on from the last address request, two bytes at a time. The position
            // moves even when the answer is falsified below.
            const std::uint32_t at = address * 2 + readAt;
            readAt += 2;
            const std::uint8_t low = byteAt(at);
            const std::uint8_t high = byteAt(at + 1);
            // Flipping every bit of the high byte makes the answer differ from the flash whatever
            // is stored there.
            if (wrongReads.count(n) != 0) return Bytes{static_cast<std::uint8_t>(high ^ 0xFF), low};
            return Bytes{high, low};
        }
        case 'Z': application = true; return Bytes{0x06};
        default: return Bytes{0x15};
        }
    }
    // Bytes not written since the erase read as 0xFF. It takes no lock, since answer calls it
    // while holding the mutex, which cannot be locked twice by one thread.
    std::uint8_t byteAt(std::uint32_t at) const
    {
        const auto found = flash.find(at);
        return found == flash.end() ? 0xFF : found->second;
    }
    std::map<std::uint32_t, std::uint8_t> flashCopy()
    {
        std::lock_guard lock(m_mutex);
        return flash;
    }

    bool application = true;
    // 32 words are 64 bytes, so an image of 128 bytes fills two pages. It is sent as the second
    // byte of the answer to 'S'.
    std::uint8_t pageSizeWords = 0x20;
    // Scripted answers to 'J'; left empty, the foot tells the mode it is really in.
    std::string modeAnswers;
    // Numbers (from 1) of the fill and read-back requests answered wrongly.
    std::set<std::int32_t> failedFills;
    // Numbers count single words, not pages: with 32 words a page, 33 is the first word of the
    // second page.
    std::set<std::int32_t> wrongReads;
    std::set<std::uint8_t> silent;
    int erases = 0;

private:
    std::mutex m_mutex;
    std::map<std::uint8_t, std::int32_t> m_counts;
    std::map<std::uint32_t, std::uint8_t> flash;
    // Holds the data of the last fill until 'm' writes it; a repeated fill replaces it completely.
    Bytes buffer;
    std::uint32_t address = 0;
    std::uint32_t readAt = 0;
};

// Puts the played foot behind the left line of a KMT link whose version table asks for an update.
// The tests start a run through download() and then compare the letters sent, the flash and the
// trace lines.
class DownloadTest : public KmtTest {
protected:
    void SetUp() override
    {
        KmtTest::SetUp();
        kmt = &link();
        // One time is noted for each request, before the foot answers, so times()[i] belongs to
        // letters()[i]. Tests that install a plainer handler for a second run stop this record;
        // only the waits test reads it.
        left.setAnswer([this](const Bytes& request) {
            std::lock_guard lock(m_timesMutex);
            m_times.push_back(m_ticks);
            return foot.answer(request);
        });
        asl->run([&] {
            // The versions match what the foot answers to 'B', 'E' and 'H'. The row has the same
            // hardware and bootloader but application 00.34 against the foot's 0033, which makes
            // an update necessary.
            kmt->versions.setApplicationVersion(0, "0033");
            kmt->versions.setBootloaderVersion(0, "0027");
            kmt->versions.setHardwareRevision(0, "0030");
            kmt->download.getUpdateTable().addVersion(new ASL::CKmtVersionElement("00.30", "00.27", "00.34"));
            EXPECT_TRUE(kmt->download.isUpdateNecessary());
        });
    }
    void firmware(const std::string& text) { testing_support::writeFile(root / kFile, text); }
    // Runs the download until its client hears of it; the client's report.
    std::string download()
    {
        // Taken before the command is added, so that a report of an earlier run is not mistaken
        // for this one's.
        const std::size_t before = client.reports().size();
        kmt->runner1.addCommand(&kmt->download, &client);
        EXPECT_TRUE(testing_support::eventually([&] {
            // Pending work is finished before looking and before time moves on, so each tick
            // begins with the link at rest.
            settle();
            if (client.reports().size() > before) return true;
            // Counted before the tick, so whatever the tick sets off carries its number.
            ++m_ticks;
            step(1);
            return false;
        }));
        // Whatever still follows the report (the framework's clean-up of the run) settles.
        for (int i = 0; i < 3; ++i) {
            settle();
            ++m_ticks;
            step(1);
        }
        return client.last();
    }
    // The requests in order: the letter, '@' for an address.
    std::string letters() { return left.letters(); }
    std::vector<int> times()
    {
        std::lock_guard lock(m_timesMutex);
        return m_times;
    }
    bool in(CDownload::State state)
    {
        // The state is read on the link's own thread. The local is written by reference, which
        // relies on run returning only after the lambda has ended.
        bool is = false;
        asl->run([&] { is = kmt->download.isIn(state); });
        return is;
    }

    BootloaderFoot foot;
    KmtLink* kmt = nullptr;
    // Atomic because the test raises it while the answer handler reads it.
    std::atomic<int> m_ticks{0};
    std::mutex m_timesMutex;
    std::vector<int> m_times;
};

// Two pages of 32 words: 'B', the mode, 'B', 'E', 'H', 'S', the erase, each page addressed,
// filled and written, both read back word by word from the first page's address, 'Z'.
std::string successfulRun(const std::string& modeQueries)
{
    // The read-back addresses each page once and then asks for its 32 words, with no new address
    // between them.
    const std::string verify = "@" + std::string(32, 'R') + "@" + std::string(32, 'R');
    // The caller passes the mode part: "JPJ" for a foot that has to be switched first, "J" for one
    // already in its bootloader.
    return "B" + modeQueries + "BEHSe" + "@Mm@Mm" + verify + "Z";
}

TEST_F(DownloadTest, TheFirmwareIsWrittenPageByPageWithTheWaitsAndVerified)
{
    // The image starts at byte 0x0100, not 0, so a lost or undoubled address shows up: the two
    // pages belong at words 0x80 and 0xA0.
    firmware(hex_testing::image(0x0100, 128));
    EXPECT_EQ(download(), "done");
    EXPECT_EQ(letters(), successfulRun("JPJ"));
    const std::map<std::uint32_t, std::uint8_t> flash = foot.flashCopy();
    // The erase empties the map, so the size proves that no byte outside the image was written.
    ASSERT_EQ(flash.size(), 128U);
    for (std::uint32_t i = 0; i < 128; ++i) EXPECT_EQ(flash.at(0x0100 + i), hex_testing::imageByte(i)) << i;
    EXPECT_TRUE(foot.application);
    EXPECT_TRUE(in(CDownload::kIdle));
    asl->run([&] { EXPECT_EQ(kmt->download.getPageCount(), 0U); });

    // The waits, in 10 ms ticks: 1200 ms after the erase, 160 ms after each address, 10 ms
    // after each fill, 10 ms after a page write and 10 ms more before the next page. A write
    // may be counted a tick late when the tick's timeouts reach the thread after the test
    // looked, hence one tick either way.
    const std::vector<int> at = times();
    const std::string sent = letters();
    // The ticks between request i and the one after it. From the erase on the letters are e, @, M,
    // m, @, M, m, @, which gives the offsets below.
    const auto after = [&](std::size_t i) { return at[i + 1] - at[i]; };
    const std::size_t erase = sent.find('e');
    EXPECT_NEAR(after(erase), 120, 1);
    EXPECT_NEAR(after(erase + 1), 16, 1);
    EXPECT_NEAR(after(erase + 2), 1, 1);
    // The two waits of 10 ms around a page change add up to two ticks here, whereas the last page
    // has only the first of them.
    EXPECT_NEAR(after(erase + 3), 2, 1);
    EXPECT_NEAR(after(erase + 4), 16, 1);
    EXPECT_NEAR(after(erase + 6), 1, 1) << "the last page write is followed by the read-back";
    // The single gaps may each be a tick short, but the whole stretch may not lose a tick at every
    // step: it has to reach 155 ticks.
    EXPECT_GE(at[erase + 7] - at[erase], 120 + 16 + 1 + 2 + 16 + 1 - 1);
}

TEST_F(DownloadTest, AFootInItsBootloaderIsNotSwitchedAndOneThatStaysInItsApplicationIsGivenUp)
{
    firmware(hex_testing::image(0, 128));
    foot.application = false;
    EXPECT_EQ(download(), "done");
    EXPECT_EQ(letters(), successfulRun("J"));

    // This one letter answers every 'J', so the foot seems to stay in its application however
    // often 'P' is sent.
    foot.modeAnswers = "a";
    left.setAnswer([this](const Bytes& request) { return foot.answer(request); });
    const std::size_t before = letters().size();
    EXPECT_EQ(download(), "failed");
    // Five queries, each followed by a switch request, then the end. No 'S' or 'e' follows, so the
    // foot's flash is untouched.
    EXPECT_EQ(letters().substr(before), "BJPJPJPJPJP");
    EXPECT_EQ(count(TCSI::Level::Info, "cannot switch KMT-Foot from ApplicationMode to BootloaderMode."), 1U);
    EXPECT_EQ(count(TCSI::Level::Error, "KMT-Command execution command CDownload failed."), 1U);
    EXPECT_EQ(client.reports(), (std::vector<std::string>{"done", "failed"})) << "each run reports once";
    asl->run([&] { EXPECT_EQ(kmt->download.getPageCount(), 0U); });
}

TEST_F(DownloadTest, TwoFillFailuresInARunAreRetriedAndAThirdEndsIt)
{
    // Four pages; the fills of pages 1 and 3 fail once each.
    firmware(hex_testing::image(0, 256));
    // Fill 1 is page 1 and fill 2 its retry, fill 3 is page 2, fill 4 is page 3 and fill 5 its
    // retry, fill 6 is page 4.
    foot.failedFills = {1, 4};
    EXPECT_EQ(download(), "done");
    EXPECT_EQ(count(TCSI::Level::Error, "CFillBuffer failed. Retry again."), 2U);
    const std::string written = letters().substr(0, letters().find('R'));
    // A retry addresses the page again before filling it, hence "@M@Mm" for pages 1 and 3. The
    // last '@' already belongs to the read-back.
    EXPECT_EQ(written, "BJPJBEHSe@M@Mm@Mm@M@Mm@Mm@");

    left.setAnswer([this](const Bytes& request) { return foot.answer(request); });
    // The first run used six fills. Here 7 fails, 8 repeats it, 9 fails, 10 repeats it, and 11 is
    // the third failure: the limit counts for the run, not for a page.
    foot.failedFills = {7, 9, 11};  // pages 1, 2 and 3 of the next run
    const std::size_t before = letters().size();
    EXPECT_EQ(download(), "failed");
    // The count has to take whole lines, or the retry lines, which begin the same way, would be
    // counted as well.
    EXPECT_EQ(count(TCSI::Level::Error, "CFillBuffer failed."), 1U);
    // Without 'Z' the foot is not sent back to its application, whose flash has been erased and
    // only partly written.
    EXPECT_EQ(letters().substr(before).find('Z'), std::string::npos);
    EXPECT_EQ(letters().substr(before).find('R'), std::string::npos);
}

TEST_F(DownloadTest, AWordThatDiffersRestartsTheReadBackAtTheFirstPage)
{
    firmware(hex_testing::image(0, 128));
    foot.wrongReads = {40};  // the eighth word of the second page
    EXPECT_EQ(download(), "done");
    const std::string sent = letters();
    // One letter before the first 'R' is the address request that opens the read-back.
    const std::string verify = sent.substr(sent.find('R') - 1);
    EXPECT_EQ(verify, "@" + std::string(32, 'R') + "@" + std::string(8, 'R') + "@" + std::string(32, 'R') + "@" +
                          std::string(32, 'R') + "Z");
    EXPECT_EQ(count(TCSI::Level::Error, "VerifyData failed. Retry again."), 1U);

    left.setAnswer([this](const Bytes& request) { return foot.answer(request); });
    // The first run read 40 words up to the fault and then all 64 again, 104 in total. Each wrong
    // word restarts the reading at once, so the next three numbers are all first words.
    foot.wrongReads = {105, 106, 107};  // the first word of each read-back of the next run
    EXPECT_EQ(download(), "failed");
    EXPECT_EQ(count(TCSI::Level::Error, "VerifyData failed."), 1U);
    // The lines add up over both runs: one retry in the first and two in the second, whose third
    // failure ends it.
    EXPECT_EQ(count(TCSI::Level::Error, "VerifyData failed. Retry again."), 3U);
}

TEST_F(DownloadTest, AFileThatCannotBeWrittenSafelyEndsTheRunBeforeTheErase)
{
    const std::vector<std::uint8_t> eight(8, 0x5A);
    // One way for a run to fail before the erase; usbBox marks those where the file is to blame,
    // which show the USB message and clear the table's rows.
    struct Case {
        const char* name;
        std::string file;  // none: no file at all
        std::uint8_t pageSizeWords;
        const char* report;
        bool usbBox;
    };
    // The gap case leaves bytes 0x08 to 0x1F without data. The page size cases use a sound file,
    // so the size alone can end the run, and then no message appears.
    const std::vector<Case> cases = {
        {"missing file", "", 0x20, "failed", true},
        {"only the end record", hex_testing::endOfFile(), 0x20, "failed", true},
        {"checksum error", hex_testing::record(0, eight, 0, 3) + hex_testing::endOfFile(), 0x20, "failed", true},
        {"address gap", hex_testing::record(0, eight) + hex_testing::record(0x20, eight) + hex_testing::endOfFile(), 0x20,
         "failed", true},
        {"page size 0", hex_testing::image(0, 64), 0, "failed", false},
        {"page size above 128 words", hex_testing::image(0, 64), 200, "failed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the case before has to go, or the missing file case would depend on its
        // place in the list.
        std::filesystem::remove(root / kFile);
        if (!c.file.empty()) firmware(c.file);
        foot.pageSizeWords = c.pageSizeWords;
        const std::size_t before = letters().size();
        const std::size_t boxes = count(TCSI::Level::Error, std::string("Message: ") + CDownload::kUsbMessage);
        // A file failure empties the table, so the row is put back for each case; clearing first
        // keeps it from being there twice.
        asl->run([&] {
            kmt->download.getUpdateTable().clearVersions();
            kmt->download.getUpdateTable().addVersion(new ASL::CKmtVersionElement("00.30", "00.27", "00.34"));
        });
        EXPECT_EQ(download(), c.report);
        // No erase was asked for, so the foot still holds its old application after each of these
        // failures.
        EXPECT_EQ(letters().substr(before).find('e'), std::string::npos) << letters().substr(before);
        EXPECT_EQ(count(TCSI::Level::Error, std::string("Message: ") + CDownload::kUsbMessage) - boxes, c.usbBox ? 1U : 0U);
        EXPECT_EQ(foot.erases, 0);
        asl->run([&] { EXPECT_EQ(kmt->download.getPageCount(), 0U); });
        if (c.usbBox) {
            asl->run([&] { EXPECT_TRUE(kmt->download.getUpdateTable().getVersions().empty()) << "the rows are cleared"; });
        }
    }
}

TEST_F(DownloadTest, ASilentFootTimesOutThreeRunsAndAStrayReportStartsNothing)
{
    firmware(hex_testing::image(0, 128));
    // A done report reaches the download while no command is running; it must neither leave idle
    // nor send a request.
    asl->run([&] { kmt->download.commandDone(); });
    settle();
    EXPECT_EQ(letters(), "");
    EXPECT_TRUE(in(CDownload::kIdle));

    // 'B' is the first request of a run, so the download gets no further than that.
    foot.silent = {'B'};
    EXPECT_EQ(download(), "timeout");
    // Three runs with three writes each; the client hears of the timeout only after the last of
    // them.
    EXPECT_EQ(letters(), std::string(9, 'B'));
    EXPECT_EQ(count(TCSI::Level::Error, "KMT-Command execution command CDownload failed: Command Timeout."), 3U);
}

TEST_F(DownloadTest, PrepareTerminateWhileDownloadingReturnsToIdleAndConfirmsTheStep)
{
    firmware(hex_testing::image(0, 128));
    // Not through download(), which would wait for a report that must not come in this test.
    kmt->runner1.addCommand(&kmt->download, &client);
    ASSERT_TRUE(testing_support::eventually([&] {
        settle();
        // Stops right after the erase is sent, while the download waits its 1200 ms before the
        // first page address.
        if (letters().find('e') != std::string::npos) return true;
        step(1);
        return false;
    }));
    testing_support::StepOutcome outcome;
    // The outcome is told through the token, which counts the step as done or failed; it has to
    // outlive the token.
    asl->run([&] { kmt->download.prepareTerminate(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome))); });
    settle();
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_TRUE(in(CDownload::kIdle));
    EXPECT_EQ(count(TCSI::Level::Error, "DoPrpareTerminate while downloading Kmt-Firmware."), 1U);
    const std::size_t sent = letters().size();
    // 150 ticks are 1500 ms, longer than the wait after the erase, so a timer still running would
    // send the page address within them.
    for (int i = 0; i < 150; ++i) step(1);
    settle();
    EXPECT_EQ(letters().size(), sent) << "nothing is written after the erase";
    EXPECT_TRUE(client.reports().empty());
}

// The shipped machine's emulated foot takes the shipped firmware.
class EmulatedDownloadTest : public emulator_testing::PointsTest {
protected:
    void SetUp() override
    {
        PointsTest::SetUp();
        TCSI::CObservablesAdmin::create();
        ASL::CGetMode::resetClassCounters();
        // The download looks for its file in the test's root folder, the same place firmware()
        // writes to in the tests above.
        std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/data/KMTApplication0033.hex", root / "KMTApplication0033.hex");
        std::ifstream file(std::string(QEL_SOURCE_DIR) + "/data/ExpressionNamespace1.xml", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(load(text));
        asl = std::make_unique<messaging_testing::Worker>(worker("ASL", 9));
        // Only one line is connected, the emulated foot's; the second is null.
        kmt = &makeOn<KmtLink>(*asl, asl->thread, &as<IOPI::IUartDevice>("uartKmt"), static_cast<IOPI::IUartDevice*>(nullptr));
    }
    void TearDown() override
    {
        // The link goes first and on its own thread, while its worker and the emulated line still
        // exist. The observables admin goes last, after the base has shut down.
        destroyOn(*asl, *kmt);
        PointsTest::TearDown();
        TCSI::CObservablesAdmin::destroy();
    }
    // Does for a given command what download() does above: notes the reports so far, adds the
    // command and steps time until one more arrives.
    std::string run(ASL::CKmtCommand& command)
    {
        const std::size_t before = client.reports().size();
        kmt->runner1.addCommand(&command, &client);
        EXPECT_TRUE(testing_support::eventually([&] {
            asl->flush();
            if (client.reports().size() > before) return true;
            step(1);
            return false;
        }));
        return client.last();
    }

    std::unique_ptr<messaging_testing::Worker> asl;
    KmtLink* kmt = nullptr;
    FootClient client;
};

TEST_F(EmulatedDownloadTest, TheShippedFirmwareIsWrittenIntoTheEmulatedFootAndItsApplicationStarts)
{
    // The foot has to run its application first; the same report at the end shows that it was
    // started again after the write.
    EXPECT_EQ(run(kmt->init), "started");
    asl->run([&] {
        // The shipped table's row, which names the shipped file for the emulated foot's revisions.
        kmt->download.getUpdateTable().clearVersions();
        kmt->download.getUpdateTable().addVersion(new ASL::CKmtVersionElement("00.30", "00.27", "00.33"));
        EXPECT_TRUE(kmt->download.getUpdateTable().selectNewestUpdate());
        EXPECT_EQ(kmt->download.getUpdateTable().getFileName(), "KMTApplication0033.hex");
    });
    EXPECT_EQ(run(kmt->download), "done");
    EXPECT_EQ(run(kmt->init), "started") << "the foot runs its application again";
}

}  // namespace
