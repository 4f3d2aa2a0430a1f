// The adjustment cards of the service window: the thread-cutter test ("6e", sub-mode 87), the
// thread-tension adjustment ("6j", 105), the stitch-regulator interface ("4m", 57) and the
// reset of all settings ("6g", 102), on a live test loop, with the machine-bound messages the
// keys send in the order they went out.
#include "ui/UICZorva/ServiceTestPageTesting.h"

#include "messaging/MSBI/SewMessages.h"
#include "parameters/PARI/ParameterRequestMessages.h"

namespace {

using service_testing::ServiceTestPageTest;
using Strings = std::vector<std::string>;
using Commands = std::vector<std::int32_t>;

// The requests to the parameters and the confirmations, in arrival order (one receiver thread
// keeps the order in which they were sent).
class AdjustJournal : public SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedReceiver,
                      public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                      public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver,
                      public PARI::CMsgPARClearParameterLayer::CMsgPARClearParameterLayerReceiver,
                      public PARI::CMsgPARResetParameterToFactory::CMsgPARResetParameterToFactoryReceiver {
public:
    AdjustJournal() { PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(429, true); }
    void receive(const SRCI::CMsgSRCTestUserConfirmed& m) override { note("confirm " + std::to_string(m.getConfirmation())); }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        note("change " + std::to_string(m.getParameter()->getId()) + " := " +
             std::to_string(int(m.getParameter()->getValue(PARI::CParameter::Temp, true)->getFloat())));
    }
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { note("save"); }
    void receive(const PARI::CMsgPARClearParameterLayer& m) override { note("clear " + std::to_string(m.getLayer())); }
    void receive(const PARI::CMsgPARResetParameterToFactory& m) override { note("reset " + std::to_string(m.getAppScope())); }
    Strings take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }

private:
    void note(std::string line)
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    std::mutex mutex;
    Strings lines;
};

// The bus message that tells the sewing side to reset its stitch settings.
class StitchResets : public MSBI::CMsgHandler {
public:
    std::string getName() const override { return "SEW"; }
    void onMsgSewResetStitchSettings(const MSBI::CMsgSewResetStitchSettings& m) override
    {
        std::lock_guard lock(mutex);
        resets.push_back(std::to_string(m.getLayer()) + "," + std::to_string(m.getSecondValue()));
    }
    Strings take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(resets, {});
    }

private:
    std::mutex mutex;
    Strings resets;
};

class ServiceAdjustPagesTest : public ServiceTestPageTest {
protected:
    void SetUp() override
    {
        ServiceTestPageTest::SetUp();
        if (HasFatalFailure()) return;
        journal = &makeOn<AdjustJournal>(tst);
        stitchResets.setAccepting(MSBI::kMsgSewResetStitchSettings, true);
        ASSERT_TRUE(stitchResets.subscribe(6));
    }
    void TearDown() override
    {
        stitchResets.unsubscribe();
        ServiceTestPageTest::TearDown();
    }
    Strings sent()
    {
        settle();
        tst.flush();
        return journal->take();
    }
    Strings resets()
    {
        commands();
        return stitchResets.take();
    }

    AdjustJournal* journal = nullptr;
    StitchResets stitchResets;
};

// The bottom line of "6e" per test state: its card, and which of its keys show.
TEST_F(ServiceAdjustPagesTest, TheCutterBottomLineOffersOnlyTheKeysOfItsState)
{
    show(87);
    const struct {
        std::int32_t state;
        const char* esc;
        bool escShown;
        bool okShown;
    } cases[] = {{0, "cutterEsc0", true, false}, {1, nullptr, false, false}, {2, nullptr, false, false},
                 {3, "cutterEsc3", true, true},  {4, "cutterEsc4", true, false}};
    for (const auto& c : cases) {
        respond(c.state);
        EXPECT_EQ(card("cutterStateDeck"), c.state);
        for (const char* esc : {"cutterEsc0", "cutterEsc3", "cutterEsc4"}) {
            EXPECT_EQ(drawn(esc), c.esc != nullptr && std::string(esc) == c.esc && c.escShown) << c.state << " " << esc;
        }
        EXPECT_EQ(drawn("cutterOk3"), c.okShown) << c.state;
    }
    respond(3);
    tap(335 + 30, 222 + 22);
    tap(402 + 30, 222 + 22);
    EXPECT_EQ(sent(), (Strings{"confirm 0", "confirm 1"}));
}

TEST_F(ServiceAdjustPagesTest, TheCutterLetterStartsAndStopsTheTest)
{
    show(87);
    EXPECT_TRUE(commands().empty());
    tap(198 + 45, 48 + 29);
    EXPECT_EQ(commands(), Commands{0});
    respond(1);
    tap(198 + 45, 48 + 29);
    EXPECT_EQ(commands(), Commands{2});
}

// The machine answers after the technician has left the page: coming back, the page starts
// afresh (idle, only ESC), and a start sends one start.
TEST_F(ServiceAdjustPagesTest, AnAnswerAfterThePageWasLeftDoesNotCarryOverToTheNextVisit)
{
    show(87);
    tap(198 + 45, 48 + 29);
    EXPECT_EQ(commands(), Commands{0});
    respond(1);
    setSubMode(1);
    respond(3);
    show(87);
    EXPECT_EQ(card("cutterStateDeck"), 0);
    EXPECT_TRUE(drawn("cutterEsc0"));
    EXPECT_FALSE(drawn("cutterOk3"));
    EXPECT_TRUE(commands().empty());
    tap(198 + 45, 48 + 29);
    EXPECT_EQ(commands(), Commands{0});
    EXPECT_TRUE(sent().empty());
}

// OK shows only when the adjustment is done and ESC only while none runs; OK confirms, marks
// the steps done and saves, in that order; ESC confirms the cancel and clears TEMP (every TEMP
// value, not only this page's).
TEST_F(ServiceAdjustPagesTest, TheTensionKeysConfirmThenMarkAndSaveOrClear)
{
    show(105);
    const struct {
        std::int32_t state;
        bool ok, esc;
    } cases[] = {{0, false, true}, {1, false, false}, {2, false, false}, {4, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        respond(c.state);
        EXPECT_EQ(drawn("tensionAdjustOk"), c.ok) << c.state;
        EXPECT_EQ(drawn("tensionAdjustEsc"), c.esc) << c.state;
    }
    tap(335 + 30, 222 + 22);
    EXPECT_EQ(sent(), (Strings{"confirm 0", "change 429 := 1", "save"}));
    tap(402 + 30, 222 + 22);
    EXPECT_EQ(sent(), (Strings{"confirm 1", "clear 2"}));
    tap(198 + 45, 48 + 29);
    EXPECT_EQ(commands(), Commands{0});
}

TEST_F(ServiceAdjustPagesTest, EachInterfaceLampFollowsItsSensorsInstalledFlag)
{
    show(57);
    announce(681, new PARI::CVariant(true));
    announce(682, new PARI::CVariant(false));
    EXPECT_EQ(aspectOf("kmtInstalledLeft"), 2);
    EXPECT_EQ(aspectOf("kmtInstalledRight"), 0);
    announce(681, new PARI::CVariant(false));
    announce(682, new PARI::CVariant(true));
    EXPECT_EQ(aspectOf("kmtInstalledLeft"), 0);
    EXPECT_EQ(aspectOf("kmtInstalledRight"), 2);
    tap(335 + 30, 222 + 22);
    EXPECT_EQ(sent(), Strings{"confirm 0"});
}

// The first OK only asks; leaving then resets nothing and the page asks again when it shows.
// The second OK resets scope 12, tells the sewing side (2, 1) and sends the cancel confirmation.
TEST_F(ServiceAdjustPagesTest, OnlyTheSecondResetOkResetsAndLeavingBetweenResetsNothing)
{
    show(102);
    EXPECT_EQ(card("resetDeck"), 0);
    tap(335 + 30, 222 + 22);
    EXPECT_EQ(card("resetDeck"), 1);
    setSubMode(1);
    show(102);
    EXPECT_EQ(card("resetDeck"), 0);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(resets().empty());
    tap(335 + 30, 222 + 22);
    tap(332 + 30, 222 + 2 + 20);
    EXPECT_EQ(sent(), (Strings{"reset 12", "confirm 1"}));
    EXPECT_EQ(resets(), Strings{"2,1"});
    tap(402 + 30, 222 + 22);
    EXPECT_EQ(sent(), Strings{"confirm 1"});
    EXPECT_TRUE(resets().empty());
}

}  // namespace
