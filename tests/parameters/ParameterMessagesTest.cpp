// The parameter messages between threads: delivery per id, the last announced value, increment
// requests, the send trace, and messages built from text that must not reach the id tables.
#include <gtest/gtest.h>

#include "ParamSystemTesting.h"
#include "messaging/MSGI/IMsgFactory.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"

using namespace param_system_testing;
using PARI::CMsgPARChangeParameter;
using PARI::CMsgPARParameterChanged;
using PARI::CMsgPARSaveParameterSettings;
using PARI::CParameter;
using PARI::CVariant;

namespace {

using MessagePtr = MMU::CRcPtr<CParameter>;

// Both ends: announcements and requests of the tests.
struct Peer : CMsgPARParameterChanged::CMsgPARParameterChangedSender,
              CMsgPARChangeParameter::CMsgPARChangeParameterSender {
    // The raw pointer goes straight into a counted MessagePtr, so callers pass a fresh object and
    // do not delete it. The sender base is named because Peer inherits two of them.
    std::uint32_t announce(CParameter* parameter) { return CMsgPARParameterChangedSender::send(MessagePtr(parameter)); }
};

// Records the requests of its ids.
class RequestProbe : public CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    // Subscribing in the constructor means the probe is registered once makeOn returns, so a test
    // may send right after that.
    explicit RequestProbe(std::int32_t id) { subscribe(id, true); }
    void receive(const CMsgPARChangeParameter& message) override
    {
        // Deliveries and the test body share m_seen, so both sides take the mutex; seen() hands
        // out a copy that can be compared without the lock.
        std::lock_guard lock(m_mutex);
        m_seen.push_back(valueOf(message.getParameter().get()));
    }
    std::vector<std::string> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

// Fixture with one worker that sends and one that receives; the Peer is made on the sending
// worker, and tests reach it through onSender().
class ParameterMessagesTest : public messaging_testing::MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        // The controller keeps a pointer to a member of this fixture, so TearDown has to take it
        // away before the fixture is destroyed.
        TCSI::setTraceController(&lines);
        MSGI::IMsgChannel::startMessaging();
        snd = worker("SND");
        rcv = worker("RCV");
        peer = &makeOn<Peer>(snd);
    }
    void TearDown() override
    {
        // The last announced values are kept per class and would outlive the test. Without the
        // reset, a check that an id was never announced could fail because of an earlier test.
        MessagingTest::TearDown();
        CMsgPARParameterChanged::resetLastParameters();
        TCSI::setTraceController(nullptr);
    }
    template <class Action>
    void onSender(Action action)
    {
        // The references captured here stay valid because run() returns after the action has
        // finished; tests read results set inside such an action directly afterwards.
        snd.run([&] { action(*peer); });
    }

    testing_support::TraceLineCollector lines;
    Worker snd;
    Worker rcv;
    Peer* peer = nullptr;
};

}  // namespace

TEST_F(ParameterMessagesTest, AnnouncementsReachOnlyTheirIdAndTheLastOneStaysReadable)
{
    ChangedProbe& probe = makeOn<ChangedProbe>(rcv, std::vector<std::int32_t>{42});
    EXPECT_TRUE(CMsgPARParameterChanged::getLastParameter(43).isNull());
    EXPECT_EQ(CMsgPARParameterChanged::getReceiverCount(42), 1);
    EXPECT_EQ(CMsgPARParameterChanged::getReceiverCount(43), 0);
    // 43 goes out before 42, so a wrongly delivered 43 would already be at the probe when 42
    // arrives.
    onSender([](Peer& p) {
        p.announce(new CParameter(43, new CVariant(7)));
        p.announce(new CParameter(42, new CVariant(true)));
    });
    ASSERT_TRUE(probe.waitFor(1));
    // waitFor(1) is content with one delivery; the flush lets the rest of the queue run, so that a
    // surplus message would show in the comparison.
    rcv.flush();
    EXPECT_EQ(probe.seen(), std::vector<std::string>{"42=1 "});
    EXPECT_EQ(valueOf(CMsgPARParameterChanged::getLastParameter(43).get()), "7 ") << "without any receiver";
    // A receiver made later reads it as well; ids outside the table have none.
    ChangedProbe& later = makeOn<ChangedProbe>(rcv, std::vector<std::int32_t>{43});
    // Subscribing does not replay the stored value as a message; a late receiver has to ask
    // getLastParameter() for it.
    EXPECT_TRUE(later.seen().empty());
    EXPECT_EQ(valueOf(CMsgPARParameterChanged::getLastParameter(43).get()), "7 ");
    EXPECT_TRUE(CMsgPARParameterChanged::getLastParameter(707).isNull());
    EXPECT_TRUE(CMsgPARParameterChanged::getLastParameter(-1).isNull());
    // One stop ends it; destroying a receiver takes it out of every id.
    rcv.run([&] { probe.subscribe(42, false); });
    EXPECT_EQ(CMsgPARParameterChanged::getReceiverCount(42), 0);
    destroyOn(rcv, later);
    EXPECT_EQ(CMsgPARParameterChanged::getReceiverCount(43), 0);
}

TEST_F(ParameterMessagesTest, IncrementsStartFromTheLastAnnouncedValueAndStayInItsRange)
{
    RequestProbe& requests = makeOn<RequestProbe>(rcv, 307);
    onSender([](Peer& p) {
        p.sendIncrement(307, 1);  // never announced: nothing
        p.announce(new CParameter(307, new CVariant(1000), new CVariant(0), new CVariant(1000)));
        p.sendIncrement(307, 1);
        p.sendIncrement(307, -30);
        p.sendFloatIncrement(307, 2.5f);  // a float, held in the range
        p.sendLong(307, 12);
    });
    rcv.flush();
    // Each increment starts from the announced 1000, not from the request before it: 1000 + 1 is
    // held at 1000, 1000 - 30 gives 970, and 1000 + 2.5 is held at 1000 as a float. If requests
    // added up, the float one would be 972.5. sendLong passes its 12 unchanged.
    EXPECT_EQ(requests.seen(), (std::vector<std::string>{"1000 ", "970 ", "1.00000000e+03 ", "12 "}));
}

TEST_F(ParameterMessagesTest, TheSendTraceOfAnAnnouncementShowsItsRange)
{
    CMsgPARParameterChanged::getClassChannel().getTraceChannel().setLevel(TCSI::Level::Info);
    CMsgPARChangeParameter::getClassChannel().getTraceChannel().setLevel(TCSI::Level::Info);
    onSender([](Peer& p) {
        p.announce(new CParameter(307, new CVariant(800), new CVariant(0), new CVariant(1000)));
        p.sendLong(259, 3);
        p.announce(new CParameter(259));
    });
    // The channels belong to the message classes, not to this test, so the raised level has to be
    // taken back for the tests that follow.
    CMsgPARParameterChanged::getClassChannel().getTraceChannel().resetLevel();
    CMsgPARChangeParameter::getClassChannel().getTraceChannel().resetLevel();
    const auto ends = [&](const char* channel, const std::string& end) {
        for (const std::string& text : lines.texts(channel)) {
            // Only the tail counts, so whatever the trace puts before it does not matter. The size
            // check must come first: for a line shorter than the expected end, the unsigned
            // subtraction would wrap around.
            if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(ends("CMsgPARParameterChanged", ": SEW_SPEED_LIMIT=800 Default=800 Min=0 Max=1000"));
    EXPECT_TRUE(ends("CMsgPARChangeParameter", ": QEL_WELCOME_TEXT=3"));
    EXPECT_TRUE(ends("CMsgPARParameterChanged", ": QEL_WELCOME_TEXT=NULL"));
}

TEST_F(ParameterMessagesTest, MessagesBuiltFromTextWithoutAUsableParameterReachNobody)
{
    // The factory creates the message by its class name further down, so the class is registered
    // first.
    CMsgPARChangeParameter::registerClass();
    RequestProbe& requests = makeOn<RequestProbe>(rcv, 307);
    // The object XML of a request reads back as the same request (what the gateway takes).
    CMsgPARChangeParameter written(MessagePtr(new CParameter(307, new CVariant(900))).get());
    std::string xml;
    SERI::CStringBufferWriter xmlWriter(xml);
    SERI::CObj2XMLStreamer xmlStreamer(&xmlWriter);
    xmlStreamer.streamComplexType(written);
    // The reader below gets the pointer and size of xml, so the text must be complete by then.
    xmlWriter.flush();
    // This object comes from outside the pool, and the test owns it and deletes it.
    MSGI::IMessage* copy = MSGI::IMsgFactory::IMsgFactoryNotPooled::getInstance().create("CMsgPARChangeParameter");
    SERI::CStringBufferReader xmlReader(xml.data(), static_cast<std::int32_t>(xml.size()));
    SERI::CXML2ObjStreamer copyStreamer(&xmlReader);
    copyStreamer.streamComplexType(*copy);
    EXPECT_EQ(copyStreamer.getState(), SERI::IStreamer::kStateGood) << xml;
    EXPECT_EQ(valueOf(static_cast<CMsgPARChangeParameter*>(copy)->getParameter().get()), "900 ");
    delete copy;

    // An id outside the catalogue does not read at all.
    MSGI::IMessage* message = MSGI::IMsgFactory::IMsgFactoryNotPooled::getInstance().create("CMsgPARChangeParameter");
    ASSERT_NE(message, nullptr);
    const std::string text = "<CMsgPARChangeParameter ID=\"0 \" VERSION=\"0 \"><Parameter v=\"Parameter\">"
                             "<PARAM_ID>5000 </PARAM_ID></Parameter></CMsgPARChangeParameter>";
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CXML2ObjStreamer streamer(&reader);
    streamer.streamComplexType(*message);
    EXPECT_NE(streamer.getState(), SERI::IStreamer::kStateGood);
    // One sent without a parameter is refused at delivery.
    bool taken = true;
    onSender([&](Peer& p) {
        p.CMsgPARChangeParameterSender::sendMessage(static_cast<CMsgPARChangeParameter&>(*message), nullptr, &taken);
    });
    // The flag began as true, so a false here must have been set by the send.
    EXPECT_FALSE(taken);
    EXPECT_TRUE(lines.waitFor("PARI", "CMsgPARChangeParameter"));
    // Without the flush, an empty list could just mean that a delivery is still waiting in the
    // queue.
    rcv.flush();
    EXPECT_TRUE(requests.seen().empty());
}

TEST_F(ParameterMessagesTest, NoSaveRequestWhileItsPoolIsEmpty)
{
    CMsgPARSaveParameterSettings::registerClass();
    // Holding each message that the pool can give leaves it empty. Creation by name and sending
    // then have to fail instead of allocating more.
    std::vector<CMsgPARSaveParameterSettings*> held;
    while (CMsgPARSaveParameterSettings::getPool().getFreeCount() > 0) held.push_back(CMsgPARSaveParameterSettings::create(true));
    EXPECT_EQ(MSGI::IMsgFactory::getInstance().create("CMsgPARSaveParameterSettings"), nullptr);
    auto& saver = makeOn<CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender>(snd);
    std::int64_t serial = 0;
    snd.run([&] { serial = saver.send(); });
    // The variable started at 0, which passes neither this check nor the last one, so both results
    // come from send().
    EXPECT_EQ(serial, -1);
    // Deleting the messages returns them to the pool, which is why the next send succeeds.
    for (CMsgPARSaveParameterSettings* message : held) delete message;
    snd.run([&] { serial = saver.send(); });
    EXPECT_GT(serial, 0);
}
