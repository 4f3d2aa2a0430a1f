// The stitch regulation's mode statechart and its message-bus client, on a system with the
// message bus.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "KmtTesting.h"
#include "machine/ASL/CASLMsgBusClient.h"
#include "machine/ASL/CMode.h"
#include "messaging/BusTesting.h"
#include "messaging/MSBI/ServiceTestMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "support/StepOutcome.h"

using kmt_testing::ParameterProbe;

namespace {

// The three objects the bus client hands the switches and the test start to.
class Links : public ASL::CASLMsgBusClient::IMainStatechart,
              public ASL::CASLMsgBusClient::ISewing,
              public ASL::CASLMsgBusClient::ISensorData {
public:
    void startKmtTest() override { ++testStarts; }
    bool isShotModeEnabled() const override { return shotModeEnabled; }
    void setShotModeEnabled(bool enabled) override { shotModeEnabled = enabled; }
    void setSecuringStitches(bool insert) override { securing.push_back(insert); }
    void setShotMode(bool on) override { shotMode.push_back(on); }

    // The test thread reads these two directly while the ASL worker may be writing them, so they
    // are atomic.
    std::atomic<int> testStarts{0};
    std::atomic<bool> shotModeEnabled{false};
    // Plain vectors, written on the ASL worker. The tests read them inside a run on that worker or
    // after flushing it, and new checks have to do the same.
    std::vector<bool> securing;
    std::vector<bool> shotMode;
};

// Turns the answer to a mode query into a word that modeNow can return. Answers are appended and
// never cleared, so a caller tells a new one from an old one by the count.
class ModeProbe : public ASL::IModeCB {
public:
    void modeIsChanging() override { add("changing"); }
    void modeIsStitchRegulator() override { add("stitch regulator"); }
    void modeIsSensorTest() override { add("sensor test"); }
    std::vector<std::string> answers()
    {
        // The copy is made under the lock, so the caller can compare it while the ASL worker adds
        // further answers.
        std::lock_guard lock(m_mutex);
        return m_answers;
    }

private:
    void add(const std::string& answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(answer);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_answers;
};

class ModeAndBusClientTest : public bus_testing::BusTest {
protected:
    // The client and the mode share the ASL worker, while the parameter probe and the request
    // sender sit on a second one, so requests and announcements really cross threads.
    void SetUp() override
    {
        BusTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        asl = std::make_unique<messaging_testing::Worker>(worker("ASL", 9));
        other = std::make_unique<messaging_testing::Worker>(worker("PC", 10));
        client = &makeOn<ASL::CASLMsgBusClient>(*asl, asl->thread);
        mode = &makeOn<ASL::CMode>(*asl, asl->thread);
        parameters = &makeOn<ParameterProbe>(*other, std::vector<std::int32_t>{102, 292});
        requests = &makeOn<PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender>(*other);
        // The wiring runs on the ASL worker. The client gets its three receivers before it is
        // started, and the mode gets the client before its own start. Both starts take a token,
        // which counts in the outcome.
        asl->run([&] {
            client->setMainStatechart(&links);
            client->setSewing(&links);
            client->setSensorData(&links);
            client->start(token());
            mode->setBusClient(client);
            mode->start(token());
        });
    }
    // A test may end with the sensor test still active, and so with the client still subscribed.
    // It is unsubscribed on its own worker before the base class takes the bus down.
    void TearDown() override
    {
        asl->run([&] { client->MSBI::CMsgHandler::unsubscribe(); });
        BusTest::TearDown();
    }
    // All tokens report to the one outcome, so its done count adds up over a whole test, the two
    // starts in SetUp included.
    SYMI::CConfirmationTokenPtr token() { return SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)); }
    // Asks on the ASL worker and flushes it before looking. Only an answer beyond the earlier
    // count is accepted: if "changing" was the last of three answers and there are still three
    // afterwards, the result is "no answer", not the stale "changing".
    std::string modeNow()
    {
        const std::size_t before = probe.answers().size();
        asl->run([&] { mode->getMode(&probe); });
        asl->flush();
        const std::vector<std::string> answers = probe.answers();
        return answers.size() > before ? answers.back() : "no answer";
    }
    // Sends a change request from the second worker. The ASL worker is flushed first so that the
    // client has handled the request, then the second worker, so that a resulting announcement has
    // reached the probe. A null value makes a parameter without a value.
    void request(std::int32_t id, PARI::CVariant* value)
    {
        other->run([&] { requests->send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value))); });
        asl->flush();
        other->flush();
    }

    std::unique_ptr<messaging_testing::Worker> asl;
    std::unique_ptr<messaging_testing::Worker> other;
    ASL::CASLMsgBusClient* client = nullptr;
    ASL::CMode* mode = nullptr;
    ParameterProbe* parameters = nullptr;
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender* requests = nullptr;
    Links links;
    ModeProbe probe;
    testing_support::StepOutcome outcome;
};

TEST_F(ModeAndBusClientTest, AModeIsEnteredOnlyFromModeChangingAndLeftBeforeTheEnd)
{
    EXPECT_EQ(modeNow(), "changing");
    asl->run([&] { mode->enterStitchRegulatorMode(token()); });
    EXPECT_EQ(modeNow(), "stitch regulator");
    EXPECT_TRUE(client->isParameterListening());
    // A second request while a mode is active is discarded, its step confirmed.
    asl->run([&] { mode->testKmtSensor(token()); });
    EXPECT_EQ(modeNow(), "stitch regulator");
    // The discarded sensor test must leave no trace in the client either: the service commands
    // stay unsubscribed.
    EXPECT_FALSE(client->MSBI::CMsgHandler::isSubscribed());
    asl->run([&] { mode->prepareModeChange(token()); });
    EXPECT_EQ(modeNow(), "changing");
    EXPECT_FALSE(client->isListening());
    // Preparing again with no mode active changes nothing, yet the token is confirmed and counts
    // towards the nine.
    asl->run([&] { mode->prepareModeChange(token()); });
    EXPECT_EQ(modeNow(), "changing");
    asl->run([&] { mode->testKmtSensor(token()); });
    EXPECT_EQ(modeNow(), "sensor test");
    EXPECT_TRUE(client->MSBI::CMsgHandler::isSubscribed());
    asl->run([&] { mode->prepareTerminate(token()); });
    asl->flush();
    EXPECT_FALSE(client->MSBI::CMsgHandler::isSubscribed());
    asl->run([&] {
        // The state is read on the worker that owns the statechart. The request after it comes too
        // late to enter a mode, but its token is still confirmed.
        EXPECT_TRUE(mode->isIn(ASL::CMode::kTerminationPrepared));
        mode->enterStitchRegulatorMode(token());
    });
    // Once termination is prepared, a mode query gets no callback at all.
    EXPECT_EQ(modeNow(), "no answer");
    asl->flush();
    // Each step's token: two starts, two enter and two test requests, two prepares, one
    // prepare-terminate.
    EXPECT_EQ(outcome.done, 9);
    EXPECT_EQ(outcome.failed, 0);
}

TEST_F(ModeAndBusClientTest, WhileSewingTheShotModeIsTakenOverAndConfirmedAndTheSecuringStitchesHandedOn)
{
    asl->run([&] { mode->enterStitchRegulatorMode(token()); });
    asl->flush();
    request(102, new PARI::CVariant(true));
    EXPECT_TRUE(links.shotModeEnabled);
    EXPECT_EQ(parameters->of(102), std::vector<std::string>{"true"});
    // A request without a value is ignored, so no securing-stitch switch reaches the sewing.
    request(292, nullptr);
    EXPECT_TRUE(links.securing.empty());
    request(292, new PARI::CVariant(true));
    asl->run([&] {
        EXPECT_EQ(links.securing, std::vector<bool>{true});
        EXPECT_EQ(links.shotMode, std::vector<bool>{true});
    });
    // Unlike 102, parameter 292 is only handed on and not announced back.
    EXPECT_EQ(parameters->of(292), std::vector<std::string>{});
}

TEST_F(ModeAndBusClientTest, AnAnnouncedShotModeIsWithdrawnWhenTheListeningStops)
{
    // Set before the announcement, which publishes the current switch: this is the "true" that the
    // later "none" withdraws.
    links.shotModeEnabled = true;
    asl->run([&] {
        mode->enterStitchRegulatorMode(token());
        client->announceShotMode();
    });
    asl->run([&] { mode->prepareModeChange(token()); });
    asl->flush();
    other->flush();
    EXPECT_EQ(parameters->of(102), (std::vector<std::string>{"true", "none"}));
    // Nobody listens any more, so neither request may have an effect: the switch stays true
    // although false was asked for, and the securing list stays empty.
    request(102, new PARI::CVariant(false));
    request(292, new PARI::CVariant(true));
    EXPECT_TRUE(links.shotModeEnabled);
    asl->run([&] {
        EXPECT_TRUE(links.securing.empty());
        client->stopListening(token());
    });
    other->flush();
    // Stopping a second time must not withdraw again, so the two earlier announcements remain the
    // only ones.
    EXPECT_EQ(parameters->of(102).size(), 2u);
}

TEST_F(ModeAndBusClientTest, AServiceCommandOfAnyCodeStartsTheTestWhileTheTestListens)
{
    // Sent before the sensor test is entered, so it must be lost. Both flushes are needed, since
    // without them a zero count could just mean that the command had not arrived yet.
    bus->send(new MSBI::CMsgSrcCommand(1));
    flushBus();
    asl->flush();
    EXPECT_EQ(links.testStarts, 0);
    asl->run([&] { mode->testKmtSensor(token()); });
    asl->flush();
    for (std::int32_t code : {0, 2, 77}) bus->send(new MSBI::CMsgSrcCommand(code));
    // The commands arrive on the ASL worker in their own time, so the count is polled. Three codes
    // must give three starts, which shows that the code itself is not looked at.
    ASSERT_TRUE(testing_support::eventually([&] { return links.testStarts == 3; }));
}

}  // namespace
