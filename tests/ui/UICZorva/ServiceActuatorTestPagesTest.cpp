// The actuator, interface, channel-lock and laser pages of the service test deck ("6d" 86,
// "6h" 97, "5b" 76, "4e" 58, "4n" 163, "4o" 164), and the confirmation keys of every switch,
// light and actuator page, on a live test loop.
#include "ui/UICZorva/ServiceTestPageTesting.h"

#include "ui/UICUtil/ParameterUITesting.h"

namespace {

using PARI::CParameter;
using PARI::CVariant;
using service_testing::ServiceTestPageTest;
using Commands = std::vector<std::int32_t>;
using Lines = std::vector<std::string>;

constexpr int kActuatorOkX = 335 + 30, kActuatorEscX = 402 + 30, kActuatorKeyY = 222 + 22;

// The technician's confirmations and the settings requests, in the order they arrive.
class ConfirmationsAndSettings : public SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedReceiver,
                                 public PARI::CMsgPARClearParameterLayer::CMsgPARClearParameterLayerReceiver,
                                 public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver {
public:
    void receive(const SRCI::CMsgSRCTestUserConfirmed& m) override { add("confirm " + std::to_string(m.getConfirmation())); }
    void receive(const PARI::CMsgPARClearParameterLayer& m) override { add("clear " + std::to_string(m.getLayer())); }
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { add("save"); }
    Lines take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_lines, {});
    }

private:
    void add(std::string line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::mutex m_mutex;
    Lines m_lines;
};

class ServiceActuatorPagesTest : public ServiceTestPageTest {
protected:
    ServiceActuatorPagesTest() : ServiceTestPageTest({688, 689}) {}

    void SetUp() override
    {
        ServiceTestPageTest::SetUp();
        if (HasFatalFailure()) return;
        tst.run([&] { journal = new ConfirmationsAndSettings; });
    }
    void TearDown() override
    {
        tst.run([&] { delete journal; });
        ServiceTestPageTest::TearDown();
    }
    Lines sent()
    {
        settle();
        tst.flush();
        return journal->take();
    }

    ConfirmationsAndSettings* journal = nullptr;
};

// The letter key starts a stopped test and stops a running one; its look follows the
// machine's answer, not the click.
TEST_F(ServiceActuatorPagesTest, TheLetterKeysStartAndStopTheirTest)
{
    const struct {
        std::int32_t subMode;
        const char* key;
        int x, y;
    } cases[] = {{86, "clampMagnetKey", 198 + 45, 48 + 29}, {97, "footHeightKey", 198 + 41, 48 + 29}, {76, "pfpMotorKey", 198 + 45, 48 + 29}};
    for (const auto& c : cases) {
        show(c.subMode);
        EXPECT_TRUE(commands().empty()) << c.key;
        tap(c.x, c.y);
        EXPECT_EQ(commands(), Commands{0}) << c.key;
        tap(c.x, c.y);
        EXPECT_EQ(commands(), Commands{0}) << c.key << ": still stopped until the machine answers";
        respond(1);
        tap(c.x, c.y);
        EXPECT_EQ(commands(), Commands{2}) << c.key;
        respond(3);
        setSubMode(1);
    }
}

// "6h": OK confirms and then saves; ESC confirms and then clears TEMP; outside the service run
// modes only the save or the clear goes out.
TEST_F(ServiceActuatorPagesTest, TheFootHeightPageSavesWithOkAndDropsWithEsc)
{
    show(97);
    tap(kActuatorOkX, kActuatorKeyY);
    EXPECT_EQ(sent(), (Lines{"confirm 0", "save"}));
    tap(kActuatorEscX, kActuatorKeyY);
    EXPECT_EQ(sent(), (Lines{"confirm 1", "clear 2"}));
    mode(3, 97);
    tap(kActuatorOkX, kActuatorKeyY);
    tap(kActuatorEscX, kActuatorKeyY);
    EXPECT_EQ(sent(), (Lines{"save", "clear 2"}));
}

// "5b": OK and ESC disappear while the test runs (codes 1 and 2).
TEST_F(ServiceActuatorPagesTest, ThePfpKeysHideWhileTheTestRuns)
{
    show(76);
    const struct {
        std::int32_t code;
        bool shown;
    } cases[] = {{1, false}, {0, true}, {2, false}, {3, true}, {1, false}, {4, true}};
    for (const auto& c : cases) {
        respond(c.code);
        EXPECT_EQ(visible("pfpMotorOk"), c.shown) << c.code;
        EXPECT_EQ(visible("pfpMotorEsc"), c.shown) << c.code;
    }
}

// "4e" writes start at every showing, also while its test runs; each lamp follows its own
// signal, and the tile follows the test (the start/stop model reports a running test as
// selected).
TEST_F(ServiceActuatorPagesTest, TheInterfacePageStartsAtEveryShowingAndLightsEachSignal)
{
    for (int showing = 0; showing < 3; ++showing) {
        show(58);
        EXPECT_EQ(commands(), Commands{0}) << showing;
        if (showing == 1) respond(1);
        setSubMode(1);
    }
    show(58);
    commands();
    EXPECT_EQ(aspectOf("interfaceTile"), 0);
    respond(1);
    EXPECT_EQ(aspectOf("interfaceTile"), 2);
    const struct {
        std::int32_t parameter;
        const char* lamp;
    } signals[] = {{697, "interfaceUart"}, {698, "interfaceIo"}, {699, "interfaceFc"}};
    for (const auto& set : signals) {
        for (const auto& s : signals) announce(s.parameter, new CVariant(s.parameter == set.parameter));
        for (const auto& s : signals) EXPECT_EQ(aspectOf(s.lamp), s.parameter == set.parameter ? 2 : 0) << set.lamp << " set, " << s.lamp;
    }
    respond(3);
    EXPECT_EQ(aspectOf("interfaceTile"), 0);
}

// "4n": each key switches its own lock and shows it green while the lock is on.
TEST_F(ServiceActuatorPagesTest, TheChannelLockKeysToggleTheirOwnLock)
{
    announce(688, new CVariant(false));
    announce(689, new CVariant(false));
    show(163);
    tap(192 + 50, 175 + 22);
    EXPECT_EQ(changes(688), std::vector<double>{1.0});
    EXPECT_TRUE(changes(689).empty());
    announce(688, new CVariant(true));
    EXPECT_EQ(aspectOf("channelLockX"), 2);
    EXPECT_EQ(aspectOf("channelLockY"), 0);
    tap(192 + 50, 120 + 22);
    tap(192 + 50, 175 + 22);
    EXPECT_EQ(changes(689), std::vector<double>{1.0});
    EXPECT_EQ(changes(688), (std::vector<double>{1.0, 0.0}));
}

// Every switch, light and actuator page confirms with OK (0) and ESC (1) in place and leaves
// the sub-mode to the machine.
TEST_F(ServiceActuatorPagesTest, EveryPageConfirmsWithItsKeysAndKeepsTheSubMode)
{
    const struct {
        std::int32_t subMode;
        const char* page;
    } pages[] = {
        {42, "threaderPage"},   {45, "bobbinSwitchPage"}, {65, "footPositionPage"}, {62, "overliftPage"},
        {61, "kneeLeverPage"},  {34, "rgbTestPage"},      {31, "sewingLightPage"},  {166, "displaySwitchPage"},
        {165, "blackLightPage"}, {167, "touchCalibrationPage"}, {86, "clampMagnetPage"}, {97, "footHeightPage"},
        {76, "pfpMotorPage"},   {58, "interfacePage"},    {163, "channelLockPage"}, {164, "laserPage"},
    };
    for (const auto& p : pages) {
        show(p.subMode);
        EXPECT_TRUE(visible(p.page)) << p.page;
        asked();
        tap(kActuatorOkX, kActuatorKeyY);
        tap(kActuatorEscX, kActuatorKeyY);
        EXPECT_EQ(confirmations(), (std::vector<std::int32_t>{0, 1})) << p.page;
        EXPECT_TRUE(asked().empty()) << p.page;
        EXPECT_EQ(card("rootDeck"), 1) << p.page;
        setSubMode(1);
        commands();
        sent();
    }
}

}  // namespace
