// The I/O-point messages: XMLENV round trips, creation by name, sending across threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "io/IOPI/CMsgIOPBobbinRecognition.h"
#include "io/IOPI/CMsgIOPStepperTiming.h"
#include "messaging/MSGI/IMsgFactory.h"
#include "messaging/MessagingTesting.h"
#include "support/TraceTestSupport.h"
#include "support/XmlenvTesting.h"

using IOPI::CMsgIOPBobbinRecognition;
using IOPI::CMsgIOPStepperTiming;
using MSGI::IMsgFactory;
using namespace messaging_testing;
using testing_support::captureStdout;
using testing_support::fromXmlenvDocument;
using testing_support::toXmlenvDocument;

namespace {

// One deleter serves both Owned and the typed pointers of readByName: a T* converts to the
// IMessage base pointer when it is called. Pooled and heap messages alike are freed through this
// one delete.
struct Release {
    void operator()(MSGI::IMessage* message) const { delete message; }
};
using Owned = std::unique_ptr<MSGI::IMessage, Release>;

// Registers both message classes and starts messaging before each test, since the tests ask the
// factory for the classes by their name strings and some send through their channels.
class IOPIMessagesTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        CMsgIOPStepperTiming::registerClass();
        CMsgIOPBobbinRecognition::registerClass();
        MSGI::IMsgChannel::startMessaging();
    }

    // A message of the class made by the factory, read from the text.
    template <class T>
    std::unique_ptr<T, Release> readByName(const std::string& className, const std::string& text, int& state)
    {
        // The factory's message is owned from the start, so when the cast below fails, the early
        // return still frees it. A null from the factory takes the same exit, since dynamic_cast
        // of null is null. In both cases state keeps the caller's value and out keeps its old
        // text.
        Owned message(IMsgFactory::getInstance().create(className));
        T* typed = dynamic_cast<T*>(message.get());
        if (!typed) return nullptr;
        // Ownership moves only after the cast has succeeded. Release comes first, so that two
        // owners never hold the same object; nothing between the two lines can throw.
        message.release();
        std::unique_ptr<T, Release> owned(typed);
        // The read runs inside the capture, so whatever it prints lands in out while its result
        // goes to state by reference. Tests expect 1 for a complete read and add out to the
        // failure text.
        out = captureStdout([&] { state = fromXmlenvDocument(text, *owned); });
        return owned;
    }

    // Console text of the latest captured read; each new read overwrites it.
    std::string out;
};

// Records what arrives on the receiver's thread while the test thread polls count(). Name and
// times are stored under one lock, so once count() shows a message, its times are there too.
class TimingProbe : public CMsgIOPStepperTiming::CMsgIOPStepperTimingReceiver {
public:
    void receive(const CMsgIOPStepperTiming& message) override
    {
        std::lock_guard lock(mutex);
        names.push_back(message.getStepperName());
        // Only the last message's times are kept, whereas names grows with each one.
        times = message.getSteppingTimesUs();
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return names.size();
    }
    std::mutex mutex;
    std::vector<std::string> names;
    std::vector<std::uint16_t> times;
};

// Keeps every flag in order of arrival, so a test can check the sequence as well as the number.
class BobbinProbe : public CMsgIOPBobbinRecognition::CMsgIOPBobbinRecognisedReceiver {
public:
    void receive(const CMsgIOPBobbinRecognition& message) override
    {
        std::lock_guard lock(mutex);
        received.push_back(message.isBobbinRecognised());
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return received.size();
    }
    std::mutex mutex;
    std::vector<bool> received;
};

TEST_F(IOPIMessagesTest, StepperTimingRoundTripsThroughXmlenv)
{
    // An empty list, a single zero and a mixed list whose 65535 is the largest value a uint16_t
    // holds. The zero must come back as one element and not be taken for an empty list.
    const std::vector<std::vector<std::uint16_t>> sequences = {{}, {0}, {1000, 300, 65535, 7}};
    for (const auto& times : sequences) {
        CMsgIOPStepperTiming message("stThreadTension", times);
        const std::string text = toXmlenvDocument(message);
        EXPECT_NE(text.find("<StepperName>stThreadTension</StepperName>"), std::string::npos) << text;
        // The tag is searched without its closing bracket, because the element carries a SIZE
        // attribute, as in the text used by MissingMandatoryFieldIsAReadError.
        EXPECT_NE(text.find("<SteppingTimesUs"), std::string::npos) << text;

        int state = 0;
        auto copy = readByName<CMsgIOPStepperTiming>("CMsgIOPStepperTiming", text, state);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(state, 1) << text << out;
        EXPECT_EQ(copy->getStepperName(), "stThreadTension");
        EXPECT_EQ(copy->getSteppingTimesUs(), times) << text;
        // Writing the copy again must give the identical text, which also covers parts of the
        // document that the getters above don't show.
        EXPECT_EQ(toXmlenvDocument(*copy), text);
    }
}

TEST_F(IOPIMessagesTest, BobbinRecognitionCreatedByNameReadsItsFlag)
{
    // Both values are tried, so a flag that was left at a default instead of being read would fail
    // in one of the two rounds.
    for (bool recognised : {true, false}) {
        CMsgIOPBobbinRecognition message(recognised);
        const std::string text = toXmlenvDocument(message);
        int state = 0;
        auto copy = readByName<CMsgIOPBobbinRecognition>("CMsgIOPBobbinRecognition", text, state);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(state, 1) << text << out;
        EXPECT_EQ(copy->isBobbinRecognised(), recognised) << text;
        EXPECT_TRUE(copy->isPooled());
    }
}

TEST_F(IOPIMessagesTest, MissingMandatoryFieldIsAReadError)
{
    // The first text has no fields at all. The second has a valid empty SteppingTimesUs but no
    // StepperName, so an empty list does not make up for the missing name.
    const struct {
        const char* className;
        const char* text;
    } cases[] = {
        {"CMsgIOPBobbinRecognition",
         "<root>\n<CMsgIOPBobbinRecognition ID=\"0\" VERSION=\"0\"></CMsgIOPBobbinRecognition>\n</root>\n"},
        {"CMsgIOPStepperTiming",
         "<root>\n<CMsgIOPStepperTiming ID=\"0\" VERSION=\"0\"><SteppingTimesUs SIZE=\"0\"></SteppingTimesUs>"
         "</CMsgIOPStepperTiming>\n</root>\n"},
    };
    for (const auto& c : cases) {
        Owned message(IMsgFactory::getInstance().create(c.className));
        ASSERT_NE(message, nullptr);
        int state = 0;
        out = captureStdout([&] { state = fromXmlenvDocument(c.text, *message); });
        // The exact failure code is left open: anything but 1 counts, provided the read also
        // printed something.
        EXPECT_NE(state, 1) << c.className;
        EXPECT_NE(out, "") << c.className;
    }
}

TEST_F(IOPIMessagesTest, FactoryCreatesBothClassesPooledOrFromTheHeap)
{
    for (const char* name : {"CMsgIOPStepperTiming", "CMsgIOPBobbinRecognition"}) {
        Owned pooled(IMsgFactory::getInstance().create(name));
        // The nested factory takes the same class names but makes messages that report themselves
        // as not pooled.
        Owned heap(IMsgFactory::IMsgFactoryNotPooled::getInstance().create(name));
        ASSERT_NE(pooled, nullptr) << name;
        ASSERT_NE(heap, nullptr) << name;
        EXPECT_STREQ(pooled->getClassName(), name);
        EXPECT_STREQ(pooled->getChannel().getName(), name);
        EXPECT_TRUE(pooled->isPooled());
        EXPECT_FALSE(heap->isPooled());
    }
    // Each class has a pool of its own, and its statistics must show a count of 8.
    EXPECT_EQ(CMsgIOPStepperTiming::getPool().getStatistics().count, 8u);
    EXPECT_EQ(CMsgIOPBobbinRecognition::getPool().getStatistics().count, 8u);
}

TEST_F(IOPIMessagesTest, ThousandStepTimesArriveInOrder)
{
    Worker a = worker("sender");
    Worker b = worker("receiver");
    // Sender and receiver live on different workers, so the message has to cross threads. The
    // counts below confirm that both are registered before anything is sent.
    auto& sender = makeOn<CMsgIOPStepperTiming::CMsgIOPStepperTimingSender>(a);
    auto& probe = makeOn<TimingProbe>(b);
    EXPECT_EQ(CMsgIOPStepperTiming::getSenderCount(), 1);
    EXPECT_EQ(CMsgIOPStepperTiming::getReceiverCount(), 1);

    std::vector<std::uint16_t> times;
    // The values fall from 65535 by 37 each, down to 65535 - 37 * 999 = 28572. None repeats and
    // none leaves the uint16_t range, so a lost, swapped or cut-off element shows up in the
    // comparison.
    for (int i = 0; i < 1000; ++i) times.push_back(static_cast<std::uint16_t>(65535 - 37 * i));
    a.run([&] { sender.send(std::string("stPresserFoot"), times); });
    // Delivery is asynchronous, so the test polls. It asserts, because the checks below make no
    // sense without the message.
    ASSERT_TRUE(testing_support::eventually([&] { return probe.count() == 1; }));
    EXPECT_EQ(probe.names, std::vector<std::string>{"stPresserFoot"});
    EXPECT_EQ(probe.times, times);
}

TEST_F(IOPIMessagesTest, BobbinRecognitionIsSentToItsReceivers)
{
    Worker a = worker("sender");
    auto& sender = makeOn<CMsgIOPBobbinRecognition::CMsgIOPBobbinRecognisedSender>(a);
    // Here the receiver sits on the sender's own worker, so this covers delivery within one
    // thread.
    auto& probe = makeOn<BobbinProbe>(a);
    a.run([&] {
        sender.send(true);
        sender.send(false);
    });
    ASSERT_TRUE(testing_support::eventually([&] { return probe.count() == 2; }));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(probe.received, (std::vector<bool>{true, false}));
}

}  // namespace
