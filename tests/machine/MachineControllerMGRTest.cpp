// The machine controller's manager through the system manager's steps: what it publishes once
// the system is initialised and in which order the held messages arrive, the calibration token
// in a message, the stored objects of its configuration step (white list, rotary hook), its
// parameter sets, and the lock a start-up script sends before the start-up mode.
#include "MachineTesting.h"

#include "commands/CommandTesting.h"
#include "io/IOTesting.h"
#include "machine/MAC/CModeChangeRestrictor.h"
#include "machine/MAC/CRotaryHookConfiguration.h"
#include "machine/MAC/Kibibytes.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "support/TemporaryFolder.h"

using namespace machine_testing;

namespace {

using Entries = std::vector<std::string>;

std::string catalogueFileText(const std::filesystem::path& file)
{
    return testing_support::readFile(file);
}

}  // namespace

// The number packs the three parts as two decimal digits each, major first: 34, 51, 41 gives 34 *
// 10000 + 51 * 100 + 41 = 345141. The text pads each part to two digits, so 0, 0, 7 is the number
// 7 but the text V00.00.07.
TEST(MachineControllerVersionTest, TheVersionIsPublishedAsANumberAndAsText)
{
    const struct {
        std::uint32_t major, minor, patch;
        std::int32_t number;
        const char* text;
    } cases[] = {{1, 0, 0, 10000, "V01.00.00"}, {12, 34, 56, 123456, "V12.34.56"}, {0, 0, 7, 7, "V00.00.07"},
                 {34, 51, 41, 345141, "V34.51.41"}, {99, 99, 99, 999999, "V99.99.99"}};
    for (const auto& c : cases) {
        EXPECT_EQ(MAC::CMachineControllerMGR::versionNumber(c.major, c.minor, c.patch), c.number);
        EXPECT_EQ(MAC::CMachineControllerMGR::versionText(c.major, c.minor, c.patch), c.text);
    }
}

class MachineControllerMGRTest : public MachineSystemTest {};

TEST_F(MachineControllerMGRTest, HeldAnnouncementsArriveInTheirOrderOnceTheMachineControllerSwitchesMessagingOn)
{
    // The journal is made before start(), so its subscriptions stand when the held announcements
    // are let go.
    auto& journal = makeOn<AnnouncementJournal>(tst, std::vector<std::int32_t>{478, 259, 431, 454, 455, 456, 513, 457, 532});
    start();
    // Twelve entries are nine parameter notices, one for each id above, and three notices of the
    // calibration and the mode change.
    ASSERT_TRUE(eventually([&] { return journal.entries().size() >= 12; })) << testing::PrintToString(journal.entries());
    const Entries entries = journal.entries();
    // The shipped sets give the first service record and the welcome text as empty texts.
    const Entries expected = {"478=",
                              "259=",
                              "431=345141",
                              "454=V34.51.41",
                              std::string("455=") + FSAWin32::CFileAccessFactory::kBootloaderVersion};
    // The ranges below reach up to begin() + 12, so a shorter journal must end the test here.
    ASSERT_GE(entries.size(), 12u);
    EXPECT_EQ(Entries(entries.begin(), entries.begin() + 5), expected);
    // The figures 456 and 513 depend on the disk the test runs on. Only their place in the order
    // is checked, and for 456 that it is not 0.
    EXPECT_EQ(entries[5].rfind("456=", 0), 0u);
    EXPECT_EQ(entries[6].rfind("513=", 0), 0u);
    EXPECT_NE(entries[5], "456=0");
    EXPECT_EQ(entries[7], "457=49000");
    EXPECT_EQ(entries[8], "532=1");
    // Both calibration notices come after the parameters and before the change to the start-up
    // mode 0,0.
    EXPECT_EQ(Entries(entries.begin() + 9, entries.begin() + 12), (Entries{"calibrate 0", "calibrate 1", "changed 0,0"}));
}

// Disks of 2 TiB and more have more KiB than a long holds: their figures stay at the largest
// long instead of wrapping.
TEST_F(MachineControllerMGRTest, TheDiskFiguresOfAHugeDiskSaturate)
{
    // 3ull << 40 bytes are 3221225472 KiB and 1ull << 41 bytes are 2147483648 KiB, the second just
    // one more than the largest long. More free than total bytes does no harm here, as each figure
    // is converted by itself.
    struct HugeDisk : FSAWin32::CFileAccessFactory {
        using CFileAccessFactory::CFileAccessFactory;
        std::uint64_t getFreeBytes() override { return 3ull << 40; }
        std::uint64_t getTotalBytes() override { return 1ull << 41; }
    };
    // The replacement must be in place before start(), because the figures are announced on the
    // way up.
    FSAI::IAbstractFactory::deleteInstance();
    FSAI::IAbstractFactory::setInstance(new HugeDisk(root));
    auto& journal = makeOn<AnnouncementJournal>(tst, std::vector<std::int32_t>{456, 513});
    start();
    ASSERT_TRUE(eventually([&] { return journal.entries().size() >= 2; })) << testing::PrintToString(journal.entries());
    const Entries entries = journal.entries();
    EXPECT_EQ(Entries(entries.begin(), entries.begin() + 2), (Entries{"456=2147483647", "513=2147483647"}));
    // Part of a KiB is dropped, so 1023 bytes give 0. The cases around 2 TiB pin the limit: 1024
    // bytes less is exactly 2147483647 without capping, and 2 TiB itself would be 2147483648 and
    // is capped.
    const struct {
        std::uint64_t bytes;
        std::int32_t kib;
    } cases[] = {{0, 0}, {1023, 0}, {1024, 1}, {(1ull << 41) - 2048, 2147483646}, {(1ull << 41) - 1024, 2147483647},
                 {1ull << 41, 2147483647}, {~0ull, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(MAC::kibibytes(c.bytes), c.kib) << c.bytes;
}

TEST_F(MachineControllerMGRTest, APackageThatKeepsTheCalibrationTokenHoldsTheCalibrationStep)
{
    Worker ums = worker("UMS");
    auto& holder = makeOn<TokenHolder>(ums);
    // Set before start(), as the token must be kept from the moment the calibration message
    // arrives.
    holder.holdCalibrate = true;
    start(true, false);
    ASSERT_TRUE(eventually([&] { return holder.calibrateSeen.load(); })) << traceText();
    // The step stays open while the token is kept.
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds of ten ticks give the step time to go on wrongly. The flush after each
        // round lets the machine controller's thread take what fell due, without which the checks
        // below could pass too early.
        step(10);
        mac.flush();
    }
    EXPECT_FALSE(hasLine("SYM", "**** PostCalibrate ***"));
    EXPECT_EQ(currentMode(), (std::pair{9, 170}));
    // The token is released on the holder's own worker, the thread that received it.
    ums.run([&] { holder.release(); });
    ASSERT_TRUE(eventually([&] { return currentMode() == std::pair{0, 0}; })) << traceText();
    EXPECT_TRUE(hasLine("SYM", "**** PostCalibrate ***"));
}

TEST_F(MachineControllerMGRTest, WithoutTheWhiteListTheSystemDoesNotStart)
{
    // The list is read in the configuration step, so the file has to be gone before start().
    std::filesystem::remove(root / "ModeChangeWhiteList1.xml");
    start(true, false);
    ASSERT_TRUE(lines.waitFor("SYM", "******* Fatal Error ******** in")) << traceText();
    EXPECT_TRUE(hasLine("MAC", "Failed to load ModeChangeWhiteList")) << traceText();
    // The mode is still the one seen before any start-up mode is taken, the same pair as while the
    // calibration is held.
    EXPECT_EQ(currentMode(), (std::pair{9, 170}));
    // It still ends cleanly.
    endSystem();
    EXPECT_TRUE(hasLine("SYM", "*********** Bye ************"));
}

// The file is well formed apart from the class named in the v attribute. Such an element must fail
// the whole read and be named in the trace, not be skipped.
TEST_F(MachineControllerMGRTest, AWhiteListElementOfAnUnknownClassIsAReadFailure)
{
    testing_support::writeFile(root / "ModeChangeWhiteList1.xml",
                               "<root>\r\n<ModeChangeWhiteList ID=\"1\" VERSION=\"0\">\r\n<WhiteMap>\r\n<e><Key>0 </Key>\r\n"
                               "<Value v=\"CBlackListEntry\" ID=\"0\" VERSION=\"0\">\r\n<ToModes>\r\n<e>1 </e>\r\n"
                               "</ToModes>\r\n</Value>\r\n</e>\r\n</WhiteMap>\r\n</ModeChangeWhiteList>\r\n</root>\r\n");
    start(true, false);
    ASSERT_TRUE(lines.waitFor("SYM", "******* Fatal Error ******** in")) << traceText();
    EXPECT_TRUE(hasLine("MAC", "ModeChangeWhiteList: unknown element class 'CBlackListEntry'")) << traceText();
    endSystem();
    EXPECT_TRUE(hasLine("SYM", "*********** Bye ************"));
}

TEST_F(MachineControllerMGRTest, TheWhiteListIsLoadedButAdmitsEveryChange)
{
    // From Sewing nothing is permitted, by the stored list.
    testing_support::writeFile(root / "ModeChangeWhiteList1.xml",
                               "<root>\r\n<ModeChangeWhiteList ID=\"1\" VERSION=\"0\">\r\n<WhiteMap>\r\n<e><Key>0 </Key>\r\n"
                               "<Value v=\"CWhiteListEntry\" ID=\"0\" VERSION=\"0\">\r\n<ToModes>\r\n<e>0 </e>\r\n<e>0 </e>\r\n"
                               "<e>0 </e>\r\n</ToModes>\r\n</Value>\r\n</e>\r\n</WhiteMap>\r\n</ModeChangeWhiteList>\r\n"
                               "</root>\r\n");
    auto& journal = makeOn<ModeJournal>(tst);
    auto& requests = makeOn<ModeRequests>(tst);
    start();
    // Starts as true because a failed ASSERT_NE inside the lambda leaves only the lambda. The
    // EXPECT_FALSE below then fails as well, instead of passing on a value that was never looked
    // up.
    bool permits = true;
    mac.run([&] {
        const MAC::CWhiteListEntry* entry = machine->getModeController()->getWhiteList().find(0);
        ASSERT_NE(entry, nullptr);
        permits = entry->permits(2);
    });
    EXPECT_FALSE(permits);
    ASSERT_EQ(journal.waitForMore(0, 1), (Entries{"changed 0,0"}));
    // Marks the end of the start-up entries, so the next wait sees only what the request causes.
    const std::size_t from = journal.size();
    // Asks for the very mode 2 that the entry of mode 0 has just refused. The change still goes
    // through, so the list is loaded but not applied to requests.
    tst.run([&] { requests.change.send(2, 1); });
    EXPECT_EQ(journal.waitForMore(from, 2), (Entries{"prepare 2,1", "changed 2,1"}));
}

TEST_F(MachineControllerMGRTest, TheStoredRotaryHookSelectionIsWrittenToItsOutput)
{
    io_testing::DigitalInOut output;
    // 7 is neither of the values a selection writes, so any write to the output shows.
    output.value = 7;
    points().registerIOPoint(MAC::CRotaryHookConfiguration::kOutputName, &output);
    // Without a persistence manager the output is not touched.
    MAC::CRotaryHookConfiguration::apply();
    EXPECT_EQ(output.value, 7u);

    testing_support::writeFile(root / "MAC_RotaryHookConfiguration1.xml",
                               "<root>\r\n<MAC_RotaryHookConfiguration ID=\"1\" VERSION=\"0\">\r\n<RotaryHookSelect>1 "
                               "</RotaryHookSelect>\r\n</MAC_RotaryHookConfiguration>\r\n</root>\r\n");
    start();
    EXPECT_EQ(output.value, 1u);
    endSystem();
    // The output is a local of this test, so its registration must go before it does, and only
    // after the system that uses it has ended.
    points().unregisterIOPoint(MAC::CRotaryHookConfiguration::kOutputName);
}

TEST_F(MachineControllerMGRTest, WithoutAStoredRotaryHookSelectionTheOutputIsSetToFalse)
{
    io_testing::DigitalInOut output;
    // Starts at 1 so that writing the default 0 can be told from writing nothing.
    output.value = 1;
    points().registerIOPoint(MAC::CRotaryHookConfiguration::kOutputName, &output);
    start();
    EXPECT_EQ(output.value, 0u);
    endSystem();
    points().unregisterIOPoint(MAC::CRotaryHookConfiguration::kOutputName);
}

// The archive file itself is searched: a value of the set that is not stored must be absent, a
// value of the history set present together with the name of its set.
TEST_F(MachineControllerMGRTest, TheHistorySetIsStoredAfterEveryChangeTheManagersSetIsNot)
{
    auto& requests = makeOn<PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender>(tst);
    start();
    const std::filesystem::path archive = root / "UserSettings.oba";
    // The welcome text belongs to the set "MAC": changed, not stored.
    tst.run([&] { requests.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(259, new PARI::CVariant(std::string("Welcome, Ada"))))); });
    ASSERT_TRUE(eventually([] {
        const auto welcome = PARI::CMsgPARParameterChanged::getLastParameter(259);
        return PARI::CParameter::hasValueConst(welcome, PARI::CParameter::Temp, true);
    }));
    mac.flush();
    EXPECT_EQ(catalogueFileText(archive).find("Welcome, Ada"), std::string::npos);
    // A maintenance note belongs to "MACHistory": stored at once.
    tst.run([&] { requests.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(478, new PARI::CVariant(std::string("oiled the hook"))))); });
    // Polled, since the change is taken on another thread some time after the send returns.
    ASSERT_TRUE(eventually([&] { return catalogueFileText(archive).find("oiled the hook") != std::string::npos; }));
    EXPECT_NE(catalogueFileText(archive).find("MACHistory"), std::string::npos);
}

// Decision: a lock that comes before the start-up mode is counted; the start-up mode is taken
// anyway, and later requests wait for the unlock.
TEST_F(MachineControllerMGRTest, ALockBeforeTheStartUpModeIsKeptAndTheStartUpModeIsStillTaken)
{
    const std::filesystem::path members = root / "members";
    std::filesystem::create_directories(members);
    // The wait nested in the lock lasts 100000000 ms, about 28 hours of time, far beyond what the
    // test steps, so the script does not get past it while the test runs.
    testing_support::writeFile(
        members / "lock.xml",
        command_testing::script({command_testing::element(
            "CCmdMACLockSystemMode",
            command_testing::asAttribute("NestedCommands",
                                         command_testing::element("CCmdWait", "<TimeoutMs>100000000</TimeoutMs>")))}));
    // Run inside members so that lock.xml lies at the top of the archive without a folder. The
    // archive itself lands in the data root, and the zip tool must be installed.
    ASSERT_TRUE(testing_support::runIn(members, "zip -q -X ../startupscripts.zip lock.xml"));
    auto& journal = makeOn<ModeJournal>(tst);
    auto& requests = makeOn<ModeRequests>(tst);
    // The calibration waits until the script's lock is in.
    Worker ums = worker("UMS");
    auto& holder = makeOn<TokenHolder>(ums);
    holder.holdCalibrate = true;
    start(true, false);
    // Both conditions are needed before the release: the calibration has been reached, and the
    // lock is counted. Releasing earlier could let the start-up mode come before the lock.
    ASSERT_TRUE(eventually([&] {
        std::int32_t locks = 0;
        mac.run([&] {
            // The mode controller may not exist yet while the system is starting. The count then
            // stays 0 and the poll goes on.
            if (MAC::CModeController* controller = machine->getModeController()) locks = controller->getPendingDisallows();
        });
        return holder.calibrateSeen.load() && locks == 1;
    })) << traceText();
    ums.run([&] { holder.release(); });
    ASSERT_TRUE(eventually([&] { return currentMode() == std::pair{0, 0}; })) << traceText();
    EXPECT_TRUE(hasLine("MAC", "Start-up mode Sewing is taken although 1 lock(s) of mode changes are pending"))
        << traceText();
    ASSERT_EQ(journal.waitForMore(0, 1), (Entries{"changed 0,0"}));
    const std::size_t from = journal.size();
    tst.run([&] { requests.change.send(2, 1); });
    // With the lock pending, the request ends in "notset", where the same request without a lock
    // gives "prepare" and "changed" in the white-list test above.
    EXPECT_EQ(journal.waitForMore(from, 1).back(), "notset 2,1");
}
