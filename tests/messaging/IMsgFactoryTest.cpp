// Creating messages by class name, pooled and from the heap; CMsgValue.
#include <memory>

#include "MessagingTesting.h"
#include "messaging/MSGI/CMsgValue.h"
#include "messaging/MSGI/IMsgFactory.h"
#include "serialisation/SERI/CObj2StringStreamer.h"
#include "serialisation/SERI/CString2ObjStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "support/TraceTestSupport.h"

using namespace messaging_testing;
using MSGI::IMsgFactory;

namespace {

class IMsgFactoryTest : public MessagingTest {
protected:
    // Creators must be registered before a test asks for them by name. Messaging is started here
    // as well, so that sent messages are delivered at once instead of being held.
    void SetUp() override
    {
        MessagingTest::SetUp();
        MSGI::CMsgValue::registerClass();
        CMsgTSTNumber::registerClass();
        MSGI::IMsgChannel::startMessaging();
    }
};

class ValueProbe : public MSGI::CMsgValue::CMsgValueReceiver {
public:
    void receive(const MSGI::CMsgValue& message) override
    {
        std::lock_guard lock(mutex);
        received.emplace_back(message.getValueName(), message.getValue());
    }
    // Taken by receive on the worker and by the test while it polls received.
    std::mutex mutex;
    std::vector<std::pair<std::string, double>> received;
};

// A class derived from a message class, without a pool of its own.
class CMsgTSTBigger : public CMsgTSTNumber {
public:
    // Makes the object bigger than its base class, which is the mismatch the last test needs.
    double extra = 0.0;
};

// Frees a message that nobody holds.
struct Release {
    // Fits only messages without references, such as those fresh from a factory. Deleting a pooled
    // one gives its block back to the pool.
    void operator()(MSGI::IMessage* message) const { delete message; }
};
using Owned = std::unique_ptr<MSGI::IMessage, Release>;

}  // namespace

TEST_F(IMsgFactoryTest, CreatesRegisteredClassesByNameFromThePoolOrFromTheHeap)
{
    const std::uint32_t freeBefore = CMsgTSTNumber::getPool().getFreeCount();
    Owned pooled(IMsgFactory::getInstance().create("CMsgTSTNumber"));
    ASSERT_NE(pooled, nullptr);
    EXPECT_STREQ(pooled->getClassName(), "CMsgTSTNumber");
    EXPECT_NE(dynamic_cast<CMsgTSTNumber*>(pooled.get()), nullptr);
    EXPECT_TRUE(pooled->isPooled());
    // A created message starts without a reference, which is why Owned may delete it directly.
    EXPECT_EQ(pooled->getRefCount(), 0);
    EXPECT_EQ(CMsgTSTNumber::getPool().getFreeCount(), freeBefore - 1);

    Owned heap(IMsgFactory::IMsgFactoryNotPooled::getInstance().create("CMsgTSTNumber"));
    ASSERT_NE(heap, nullptr);
    EXPECT_FALSE(heap->isPooled());
    // The session number rises from one created message to the next, whether it comes from the
    // pool or the heap.
    EXPECT_GT(heap->getSession(), pooled->getSession());
    EXPECT_EQ(CMsgTSTNumber::getPool().getFreeCount(), freeBefore - 1);

    // A factory of message-valued attributes, as a serialisation factory.
    SERI::IComplexTypeFactory& attributes = IMsgFactory::IMsgFactoryNotPooled::getInstance();
    // Seen as a serialisation factory, create does not return a message pointer, so the result is
    // cast back before it is owned.
    Owned value(static_cast<MSGI::IMessage*>(attributes.create("CMsgValue")));
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->getName(), "CMsgValue");

    pooled.reset();
    heap.reset();
    // Only the pooled message gives a block back; the one from the heap never took one.
    EXPECT_EQ(CMsgTSTNumber::getPool().getFreeCount(), freeBefore);
    EXPECT_EQ(IMsgFactory::getInstance().findCreator("CMsgValue"), &MSGI::CMsgValue::creator);
}

TEST_F(IMsgFactoryTest, AnUnknownNameGivesNoMessageAndTheErrorLine)
{
    // A name never registered, an empty one, one in the wrong case, and one that looks like a
    // message class but has no creator here.
    for (const char* name : {"CMsgNope", "", "cmsgvalue", "CMsgTimer"}) {
        // A value that is not null, so the nullptr expected below must come from create. It is
        // never dereferenced.
        MSGI::IMessage* created = reinterpret_cast<MSGI::IMessage*>(1);
        const std::string out = testing_support::captureStdout([&] { created = IMsgFactory::getInstance().create(name); });
        EXPECT_EQ(created, nullptr) << name;
        EXPECT_EQ(out, std::string("MSGI/Error/Default> MSGI::IMsgFactory: no class creator registered for class: ") + name +
                           "\n");
        EXPECT_EQ(IMsgFactory::getInstance().findCreator(name), nullptr);
    }
}

TEST_F(IMsgFactoryTest, RegisteringAClassAgainChangesNothingButAnotherCreatorIsAFailedCheck)
{
    // SetUp has registered the class already; the same name with the same creator is accepted
    // again.
    MSGI::CMsgValue::registerClass();
    EXPECT_EQ(IMsgFactory::getInstance().findCreator("CMsgValue"), &MSGI::CMsgValue::creator);
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            IMsgFactory::getInstance().registerCreator("CMsgValue", &CMsgTSTNumber::creator);
        },
        "Assertion failed!.*IMsgFactory.cpp");
}

TEST_F(IMsgFactoryTest, AMessageMadeByNameIsSentLikeAnyOther)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<CMsgTSTNumber::CMsgTSTNumberSender>(a);
    auto& probe = makeOn<NumberProbe>(b);

    // Filled from text, as a script fills the message it sends.
    MSGI::IMessage* message = IMsgFactory::getInstance().create("CMsgTSTNumber");
    const std::string text = "CMsgTSTNumber 0 \r\n  Number=42 \r\n\r\n";
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CString2ObjStreamer streamer(&reader);
    // Fills the existing message in place: the text repeats its class name, and the attribute line
    // sets Number to 42.
    streamer.streamComplexType(*message);
    bool taken = false;
    // The message is known only by its base class, so it goes through the base sender's send and
    // not the typed one that takes a number.
    a.run([&] { static_cast<MSGI::IMsgSender&>(sender).send(*message, nullptr, &taken); });
    ASSERT_TRUE(probe.waitFor(1));
    EXPECT_TRUE(taken);
    EXPECT_EQ(probe.receipts()[0].number, 42);
}

TEST_F(IMsgFactoryTest, AValueIsSentByNameAndValueToEveryReceiver)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<MSGI::CMsgValue::CMsgValueSender>(a);
    auto& first = makeOn<ValueProbe>(b);
    // This receiver sits on the sender's own worker and the other one on B, so both ways of
    // delivery are covered.
    auto& second = makeOn<ValueProbe>(a);
    a.run([&] { sender.send("v_PFPMeasureFactor", 1.25); });
    ASSERT_TRUE(eventually([&] {
        // Locks both probes together without risk of a deadlock, so the two sizes are read at the
        // same moment.
        std::scoped_lock lock(first.mutex, second.mutex);
        return first.received.size() == 1 && second.received.size() == 1;
    }));
    EXPECT_EQ(first.received[0], (std::pair<std::string, double>("v_PFPMeasureFactor", 1.25)));
    EXPECT_EQ(second.received[0], first.received[0]);

    MSGI::CMsgValue value("v_logPresserFootControl", -0.5);
    std::string text;
    SERI::CStringBufferWriter writer(text);
    SERI::CObj2StringStreamer out(&writer);
    out.streamComplexType(value);
    // The text is compared only after the writer has been flushed into it.
    writer.flush();
    // The value has 17 significant digits, enough to read any double back unchanged; -0.5 is
    // written as -5.0000000000000000e-01.
    EXPECT_EQ(text, "CMsgValue 0 \r\n  Name=\"v_logPresserFootControl\"\r\n  Value=-5.0000000000000000e-01 \r\n\r\n");
}

TEST_F(IMsgFactoryTest, AMessageOfAnotherSizeThanItsClassIsAFailedCheck)
{
    // The check is expected while the object is created: CMsgTSTBigger has no pool of its own and
    // is larger than the class it takes its allocation from.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            delete new CMsgTSTBigger;
        },
        "Assertion failed!.*MessageClass.h");
}
