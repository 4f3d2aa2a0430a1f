// The maintenance watchdog over several starts: each start loads the stored watchdog, reads the
// stitch figures the machine observer announced, warns at most once and stores its counts
// through the persistence manager for the next start.
#include "MachineTesting.h"

#include "machine/MAC/CMaintenanceWatchDog.h"

using namespace machine_testing;

namespace {

using Entries = std::vector<std::string>;
using Figures = MAC::CMaintenanceWatchDog::CFigures;

class MaintenanceWatchDogTest : public MachineSystemTest {
protected:
    void SetUp() override
    {
        MachineSystemTest::SetUp();
        start(false);
        warnings = &makeOn<AnnouncementJournal>(tst, std::vector<std::int32_t>{252, 254});
        figures = &makeOn<PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender>(tst);
    }
    // The observer's figures: stitches since the last maintenance and lubrication.
    void announce(std::int32_t sinceMaintenance, std::int32_t sinceLubrication)
    {
        tst.run([&] {
            figures->send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(491, new PARI::CVariant(sinceMaintenance))));
            figures->send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(490, new PARI::CVariant(sinceLubrication))));
        });
    }
    // One start: load, check (twice: the second does nothing); the warnings it gave.
    Entries startOnce(const std::function<void(Figures&)>& configure = {})
    {
        const std::size_t before = warnings->entries().size();
        tst.run([&] {
            MAC::CMaintenanceWatchDog watchDog;
            watchDog.readConfiguration();
            if (configure) configure(watchDog.figures());
            watchDog.check();
            watchDog.check();
        });
        tst.flush();
        const Entries all = warnings->entries();
        return Entries(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    Figures stored()
    {
        Figures result;
        tst.run([&] {
            MAC::CMaintenanceWatchDog watchDog;
            EXPECT_TRUE(watchDog.readConfiguration());
            result = watchDog.figures();
        });
        return result;
    }

    AnnouncementJournal* warnings = nullptr;
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender* figures = nullptr;
};

}  // namespace

TEST_F(MaintenanceWatchDogTest, AServiceWarningComesAtThreeStartsThenTheThresholdMovesOn)
{
    announce(2100000, 0);
    for (std::uint32_t start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        EXPECT_EQ(startOnce(), Entries{"252=100000"});
        EXPECT_EQ(stored().serviceWarningCount, start);
    }
    EXPECT_EQ(startOnce(), Entries{});
    // The references were reset: the count goes back to 0 and is stored.
    announce(150000, 0);
    EXPECT_EQ(startOnce(), Entries{});
    EXPECT_EQ(stored().serviceWarningCount, 0u);
}

TEST_F(MaintenanceWatchDogTest, TheWarningDecisionFollowsTheFigures)
{
    const struct {
        const char* what;
        std::int32_t service, lubrication;
        std::uint32_t serviceCount;
        Entries warnings;
    } cases[] = {
        {"below both intervals", 1000, 1000, 0, {}},
        {"lubrication due", 1000000, 200000, 0, {"254=20000"}},
        {"both due: only the service", 2500000, 200000, 0, {"252=500000"}},
        {"service past its third stage", 3 * 2000000 + 1, 0, 9, {"252=4000001"}},
        {"service in its third stage", 5000000, 0, 6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        announce(c.service, c.lubrication);
        const std::uint32_t count = c.serviceCount;
        EXPECT_EQ(startOnce([&](Figures& f) {
                      f.serviceWarningCount = count;
                      f.lubricationWarningCount = 0;
                  }),
                  c.warnings);
    }
}

// Decision: a limit of 0 sets no limit, the warning comes at every start past one interval.
TEST_F(MaintenanceWatchDogTest, ALimitOfZeroWarnsAtEveryStart)
{
    announce(0, 200000);
    for (int start = 0; start < 5; ++start) {
        EXPECT_EQ(startOnce([](Figures& f) { f.lubricationWarningLimit = 0; }), Entries{"254=20000"});
    }
    EXPECT_EQ(stored().lubricationWarningCount, 5u);
}

TEST_F(MaintenanceWatchDogTest, TheShippedWatchDogHoldsTheDefaults)
{
    EXPECT_EQ(stored(), Figures{});
}
