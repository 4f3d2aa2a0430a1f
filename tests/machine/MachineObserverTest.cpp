// The machine observer in the running machine controller, on the stepped tick and over the
// EEPROM file of the data root: stitches counted from the drive's window notices by run mode,
// the published figures, the change requests of the service screens, the stitch-counter record
// in the EEPROM (its positions, what a start reads back, when it is stored), the power-down,
// and window notices from the drive's thread while the run mode changes.
#include "MachineTesting.h"
#include "StartupTesting.h"

#include <limits>

#include "machine/MAC/CMachineObserver.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "support/FileAccessTesting.h"

using namespace machine_testing;

namespace {

using Values = std::vector<std::int32_t>;
constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::min();
constexpr int kMinute = 6000;  // ticks

std::int32_t announced(std::int32_t id)
{
    const auto parameter = PARI::CMsgPARParameterChanged::getLastParameter(id);
    const PARI::CVariant* value = parameter.isNull() ? nullptr : parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isScalar() ? value->getLong() : kNone;
}

Values announcedValues(const Values& ids)
{
    Values values;
    for (std::int32_t id : ids) values.push_back(announced(id));
    return values;
}

// The nine values of one copy of the stitch counter in the EEPROM image, from the byte offset.
Values storedCopy(const std::string& image, std::size_t offset)
{
    Values values;
    for (std::size_t i = 0; i < 9; ++i) {
        std::uint32_t word = 0;
        for (std::size_t b = 0; b < 4; ++b) word |= std::uint32_t(std::uint8_t(image[offset + 4 * i + b])) << (8 * b);
        values.push_back(static_cast<std::int32_t>(word));
    }
    return values;
}

class MachineObserverTest : public MachineSystemTest {
protected:
    void SetUp() override
    {
        MachineSystemTest::SetUp();
        eeprom = new CountingEeprom;
        SDDI::IEepromDevice::setInstance(eeprom);
        ums = worker("UMS");
        shaft = &makeOn<ShaftNotices>(ums);
        requests = &makeOn<ModeRequests>(tst);
        changes = &makeOn<PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender>(tst);
    }
    void TearDown() override
    {
        MachineSystemTest::TearDown();
        SDDI::IEepromDevice::deleteInstance();
    }
    void addManagers() override
    {
        if (withPowerDown) {
            auto* manager = new TestPowerDown(powerDown);  // deleted by its runner
            manager->registerWithThreadMgr();
            PDOI::IPowerDownObserverMGR::setInstance(manager);
        }
    }

    void changeMode(std::int32_t runMode, std::int32_t subMode)
    {
        tst.run([&] { requests->change.send(runMode, subMode); });
        ASSERT_TRUE(eventually([&] { return currentMode() == std::pair{runMode, subMode}; })) << traceText();
    }
    // The motor starts or stops, and the observer has taken it.
    void motor(bool on)
    {
        ums.run([&] { shaft->driveState.send(std::int32_t(on ? 1 : 0)); });
        ASSERT_TRUE(eventually([&] { return observerIn(on ? MAC::CMachineObserver::running : MAC::CMachineObserver::stopped) ||
                                            (!on && observerIn(MAC::CMachineObserver::state_storeCounters)); }));
    }
    bool observerIn(MAC::CMachineObserver::State state)
    {
        bool in = false;
        mac.run([&] { in = machine->getMachineObserver()->isIn(state); });
        return in;
    }
    void change(std::int32_t id, std::int32_t value)
    {
        tst.run([&] { changes->sendLong(id, value); });
    }
    // Steps the time a second at a time, letting the observer take what fell due (its next
    // time-out starts only then).
    void stepAndSettle(int ticks)
    {
        for (int done = 0; done < ticks; done += 100) {
            step(std::min(100, ticks - done));
            for (int i = 0; i < 3; ++i) mac.flush();
        }
    }
    // The observer's stores with or without backup, once what it has queued is written.
    int stores(bool withBackup)
    {
        mac.flush();
        MAC::CMachineObserver* observer = nullptr;
        mac.run([&] { observer = machine->getMachineObserver(); });
        observer->awaitStores();
        return eeprom->stores(withBackup);
    }
    // The observer's figures (atomic, read from any thread).
    const MAC::CStitchCounters& counters()
    {
        const MAC::CStitchCounters* figures = nullptr;
        mac.run([&] { figures = &machine->getMachineObserver()->getCounters(); });
        return *figures;
    }

    CountingEeprom* eeprom = nullptr;  // owned by the EEPROM slot
    Worker ums{};
    ShaftNotices* shaft = nullptr;
    ModeRequests* requests = nullptr;
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender* changes = nullptr;
    bool withPowerDown = false;
    std::shared_ptr<PowerDownCallbacks> powerDown = std::make_shared<PowerDownCallbacks>();
};

}  // namespace

// 100 passes in sewing and 100 in embroidery; the service mode counts nothing. The figures are
// published when the motor stops: total 200, maintenance count 100 + 100 / 2 = 150.
TEST_F(MachineObserverTest, StitchesAreCountedInTheRecordOfTheRunMode)
{
    start();
    ums.run([&] { shaft->passes(100); });
    changeMode(1, 0);
    ums.run([&] { shaft->passes(100); });
    changeMode(2, 1);
    ums.run([&] { shaft->passes(50); });
    motor(true);
    motor(false);
    EXPECT_TRUE(eventually([] { return announced(474) == 200; })) << traceText();
    EXPECT_EQ(announcedValues({474, 475, 476, 477, 490, 491}), (Values{200, 100, 100, 0, 150, 150}));
}

// Distinct values into each figure, then the maintenance reset: the record holds them in its
// nine positions, in the primary copy (fields 4 to 12 of the header) and in the backup copy.
TEST_F(MachineObserverTest, ChangeRequestsSetTheFiguresAndStoreThemInTheirEEPROMPositions)
{
    start();
    for (auto [id, value] : {std::pair{477, 101}, {476, 102}, {475, 105}, {473, 106}, {472, 107}, {468, 108}, {471, 109}}) {
        change(id, value);
    }
    // 105 + 102 / 2 + 101 / 2 = 206.
    change(252, 0);
    ASSERT_TRUE(eventually([] { return announced(491) == 0 && announced(474) == 308; })) << traceText();
    // Each figure is announced after its own store: all of them, not only the last two.
    const std::vector<std::int32_t> figures{468, 470, 469, 471, 472, 473, 474, 475, 476, 477, 490, 491};
    const Values expected{108, 322, -214, 109, 107, 106, 308, 105, 102, 101, 0, 0};
    eventually([&] { return announcedValues(figures) == expected; });
    EXPECT_EQ(announcedValues(figures), expected);
    EXPECT_EQ(stores(true), 8);
    const std::string image = testing_support::readFile(root / "EEPROM");
    ASSERT_EQ(image.size(), 4096u);
    const Values stored{101, 102, 206, 206, 105, 106, 107, 108, 109};
    EXPECT_EQ(storedCopy(image, 24), stored);
    EXPECT_EQ(storedCopy(image, 196), stored);

    // Later stitches, then only the lubrication is reset.
    ums.run([&] { shaft->passes(10); });
    change(254, 0);
    ASSERT_TRUE(eventually([] { return announced(490) == 0 && announced(491) == 10; })) << traceText();
    // Requests that change nothing store nothing.
    for (auto [id, value] : {std::pair{469, 5}, {252, 3}, {254, 1}}) change(id, value);
    mac.flush();
    EXPECT_EQ(stores(true), 9);
}

// A store waits for the EEPROM beside the machine controller's thread: while its write is held
// the thread serves its events, and a change is announced only once its store is written. The
// held store and those asked behind it land in their order, each with the figures of its
// moment.
TEST_F(MachineObserverTest, AHeldStoreDoesNotHoldTheMachineControllerAndStoresLandInTheirOrder)
{
    start();
    stores(true);
    const std::size_t before = eeprom->records().size();
    const std::int32_t announcedBefore = announced(475);
    eeprom->block();
    const std::unique_ptr<CountingEeprom, void (*)(CountingEeprom*)> released(eeprom, [](CountingEeprom* e) { e->release(); });
    change(475, 5);
    ASSERT_TRUE(eeprom->waitUntilBlocked());
    change(475, 6);
    change(476, 7);
    std::atomic<bool> served{false};
    std::thread probe([&] {
        mac.flush();
        served = true;
    });
    EXPECT_TRUE(eventually([&] { return served.load(); })) << "the machine controller's thread waits for the store";
    EXPECT_EQ(announced(475), announcedBefore);
    EXPECT_EQ(eeprom->records().size(), before + 1);
    eeprom->release();
    probe.join();
    EXPECT_TRUE(eventually([] { return announced(475) == 6 && announced(476) == 7; })) << traceText();
    EXPECT_EQ(stores(true), static_cast<int>(before) + 3);
    const std::vector<SDDI::CStitchCounterData> records = eeprom->records();
    ASSERT_EQ(records.size(), before + 3);
    Values sewing, embroidery;
    for (std::size_t i = before; i < records.size(); ++i) {
        sewing.push_back(records[i].getValue(5));
        embroidery.push_back(records[i].getValue(2));
    }
    EXPECT_EQ(sewing, (Values{5, 6, 6}));
    EXPECT_EQ(embroidery, (Values{0, 0, 7}));
    SDDI::CStitchCounterData read;
    ASSERT_TRUE(eeprom->readStitchCounter(read));
    EXPECT_EQ(read, records.back());
}

// A start reads the record back: negative counts as 0, the references capped to the
// maintenance count (0 + 60 / 2 + 40 / 2 = 50).
TEST_F(MachineObserverTest, AStartReadsTheStoredCountersBack)
{
    SDDI::CStitchCounterData stored;
    const Values values{40, 60, 1000, 10, -1, 1, 2, 30, 4};
    for (int i = 0; i < 9; ++i) stored.setValue(i + 1, values[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(eeprom->writeStitchCounter(stored, true));
    start();
    EXPECT_EQ(announcedValues({468, 470, 469, 471, 472, 473, 474, 475, 476, 477, 490, 491}),
              (Values{30, 7, 23, 4, 2, 1, 100, 0, 60, 40, 0, 40}));
}

// Standing, the seventh minute stores; a run of 30 s without an unsaved minute publishes at its
// stop without storing; a run over a minute stores at its stop.
TEST_F(MachineObserverTest, AStandingMachineStoresEverySeventhMinuteARunStoresAtItsStop)
{
    auto& journal = makeOn<AnnouncementJournal>(tst, std::vector<std::int32_t>{474});
    start();
    const int before = stores(true);
    stepAndSettle(6 * kMinute + kMinute / 2);
    EXPECT_EQ(stores(true), before);
    stepAndSettle(kMinute);
    EXPECT_EQ(stores(true), before + 1);
    EXPECT_EQ(counters().getPowerOnMinutes(), 7);

    // The minutes' announcements have reached the journal.
    tst.flush();
    const std::size_t published = journal.entries().size();
    motor(true);
    stepAndSettle(kMinute / 2);
    motor(false);
    EXPECT_TRUE(eventually([&] { return journal.entries().size() == published + 1; }));
    EXPECT_EQ(stores(true), before + 1);

    motor(true);
    stepAndSettle(kMinute + kMinute / 2);
    tst.flush();
    EXPECT_EQ(journal.entries().size(), published + 1);
    motor(false);
    EXPECT_TRUE(eventually([&] { return stores(true) == before + 2; }));
    EXPECT_EQ(counters().totalWorkingMinutes(), 1);
}

// Stores queued behind a held one announce once, when the last of them is written, so no
// figure is announced before the store that holds it.
TEST_F(MachineObserverTest, OnlyTheLastOfTheQueuedStoresAnnouncesTheFigures)
{
    auto& journal = makeOn<AnnouncementJournal>(tst, std::vector<std::int32_t>{475, 476});
    start();
    stores(true);
    eeprom->block();
    const std::unique_ptr<CountingEeprom, void (*)(CountingEeprom*)> released(eeprom, [](CountingEeprom* e) { e->release(); });
    change(475, 5);
    ASSERT_TRUE(eeprom->waitUntilBlocked());
    change(475, 6);
    change(476, 7);
    mac.flush();
    tst.flush();
    const std::size_t before = journal.entries().size();
    eeprom->release();
    EXPECT_TRUE(eventually([&] {
        stores(true);
        tst.flush();
        return journal.entries().size() > before;
    }));
    // Every notice has been taken and what it announced has arrived.
    for (int i = 0; i < 3; ++i) mac.flush();
    tst.flush();
    const std::vector<std::string> entries = journal.entries();
    EXPECT_EQ(std::vector<std::string>(entries.begin() + static_cast<std::ptrdiff_t>(before), entries.end()),
              (std::vector<std::string>{"475=6", "476=7"}));
}

// A run over a minute stores at its stop, and the 50 ms of that store keep a start, or a start
// and a stop, for the state that follows it.
TEST_F(MachineObserverTest, AStartOrStopWhileTheCountersAreStoredIsKeptForTheStateThatFollows)
{
    using Observer = MAC::CMachineObserver;
    struct Case {
        std::vector<bool> drive;
        Observer::State after;
    };
    const Case cases[] = {{{}, Observer::stopped}, {{true}, Observer::running}, {{true, false}, Observer::stopped}};
    start();
    for (const Case& c : cases) {
        motor(true);
        stepAndSettle(kMinute + kMinute / 2);
        motor(false);
        ASSERT_TRUE(observerIn(Observer::state_storeCounters));
        for (bool on : c.drive) ums.run([&] { shaft->driveState.send(std::int32_t(on ? 1 : 0)); });
        for (int i = 0; i < 3; ++i) mac.flush();
        EXPECT_TRUE(observerIn(Observer::state_storeCounters));
        stepAndSettle(10);
        EXPECT_TRUE(observerIn(c.after)) << c.drive.size() << " drive states while storing";
        if (c.after == Observer::running) motor(false);
    }
}

// Decision: the end of the system stores the counters, so nothing counted is lost.
TEST_F(MachineObserverTest, TheEndOfTheSystemStoresTheCounters)
{
    start();
    ums.run([&] { shaft->passes(25); });
    const int before = stores(true);
    endSystem();
    EXPECT_EQ(eeprom->stores(true), before + 1);
    EXPECT_EQ(eeprom->last().getValue(5), 25);
    SDDI::CStitchCounterData read;
    ASSERT_TRUE(eeprom->readStitchCounter(read));
    EXPECT_EQ(read.getValue(5), 25);
}

TEST_F(MachineObserverTest, AStoreCanBeAskedFromAnyThreadBeforeARestart)
{
    start();
    ums.run([&] { shaft->passes(3); });
    const int before = stores(true);
    EXPECT_TRUE(MACI::IMachineControllerMGR::getInstance()->storeCounters());
    EXPECT_EQ(eeprom->stores(true), before + 1);
    EXPECT_EQ(eeprom->last().getValue(5), 3);
}

// A drive state other than 0 and 1 can come from a tool through the gateway: refused, traced.
TEST_F(MachineObserverTest, AnUnknownDriveStateIsIgnored)
{
    start();
    ums.run([&] { shaft->driveState.send(std::int32_t(7)); });
    ASSERT_TRUE(lines.waitFor("MAC", "CMsgUMSDriveState with the unknown State 7 is ignored")) << traceText();
    EXPECT_TRUE(observerIn(MAC::CMachineObserver::stopped));
}

class MachineObserverPowerDownTest : public MachineObserverTest, public testing::WithParamInterface<bool> {};

// A power-down stores once without backup (unless configured not to) and ends the minute
// ticks; stitches are still counted; the end of the system then stores nothing more.
TEST_P(MachineObserverPowerDownTest, APowerDownStoresAsConfiguredAndEndsTheMinutes)
{
    const bool storeAtPowerdown = GetParam();
    testing_support::writeFile(root / "MAC_CMachineObserver1.xml",
                               std::string("<root>\r\n<MAC_CMachineObserver ID=\"1\" VERSION=\"0\">\r\n<StoreCountersAtPowerdown>") +
                                   (storeAtPowerdown ? "1" : "0") +
                                   " </StoreCountersAtPowerdown>\r\n</MAC_CMachineObserver>\r\n</root>\r\n");
    withPowerDown = true;
    start();
    ASSERT_EQ(powerDown->registered(), 1u);
    stepAndSettle(kMinute + kMinute / 2);
    const std::int32_t minutes = counters().getPowerOnMinutes();
    EXPECT_EQ(minutes, 1);
    const int before = stores(true);

    powerDown->powerDown();
    ASSERT_TRUE(eventually([&] { return observerIn(MAC::CMachineObserver::state_powerdown); }));
    EXPECT_EQ(stores(false), storeAtPowerdown ? 1 : 0);
    stepAndSettle(2 * kMinute);
    EXPECT_EQ(counters().getPowerOnMinutes(), minutes);
    ums.run([&] { shaft->passes(5); });
    EXPECT_EQ(counters().totalStitches(), 5);

    endSystem();
    EXPECT_EQ(eeprom->stores(true), before);
    EXPECT_EQ(powerDown->registered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(StoreCountersAtPowerdown, MachineObserverPowerDownTest, testing::Bool());

class MachineObserverRunningPowerDownTest : public MachineObserverTest, public testing::WithParamInterface<bool> {};

// A power-down while the motor runs, or while the store of its stop waits, ends the minute
// ticks there too.
TEST_P(MachineObserverRunningPowerDownTest, APowerDownWhileTheMotorRunsOrItsStopStoresEndsTheMinutes)
{
    const bool whileStoring = GetParam();
    withPowerDown = true;
    start();
    motor(true);
    stepAndSettle(kMinute + kMinute / 2);
    if (whileStoring) {
        motor(false);
        ASSERT_TRUE(observerIn(MAC::CMachineObserver::state_storeCounters));
    }
    powerDown->powerDown();
    ASSERT_TRUE(eventually([&] { return observerIn(MAC::CMachineObserver::state_powerdown); }));
    const std::int32_t minutes = counters().getPowerOnMinutes();
    stepAndSettle(2 * kMinute);
    EXPECT_EQ(counters().getPowerOnMinutes(), minutes);
}

INSTANTIATE_TEST_SUITE_P(WhileStoring, MachineObserverRunningPowerDownTest, testing::Bool());

// 10,000 window notices from the drive's thread while the machine controller changes the run
// mode between the counted ones: every stitch is counted once.
TEST_F(MachineObserverTest, WindowNoticesFromTheDriveWhileTheRunModeChangesAreCountedExactly)
{
    constexpr int kPasses = 10000;
    start();
    std::atomic<bool> done{false};
    std::thread modes([&] {
        const std::int32_t runModes[] = {1, 3, 6, 0};
        for (int i = 0; !done.load(); ++i) {
            mac.run([&] { machine->getMachineObserver()->setRunMode(runModes[i % 4]); });
        }
    });
    ums.run([&] {
        shaft->passes(kPasses);
        done = true;
    });
    modes.join();
    const MAC::CStitchCounters& figures = counters();
    EXPECT_EQ(figures.totalStitches(), kPasses);
    EXPECT_EQ(figures.maintenanceCount(),
              figures.record(MAC::CStitchCounters::Sewing).stitches.load() +
                  figures.record(MAC::CStitchCounters::Embroidery).stitches.load() / 2 +
                  figures.record(MAC::CStitchCounters::StitchRegulator).stitches.load() / 2);
}
