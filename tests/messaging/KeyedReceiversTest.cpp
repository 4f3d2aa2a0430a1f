// Delivery per key: a message reaches only the receivers of its key, lists come and go with
// their receivers, and a keyed receiver is not on the plain channel.
#include "MessagingTesting.h"

#include <atomic>

#include "messaging/MSGI/TKeyedReceivers.h"

using namespace messaging_testing;

namespace {

class CMsgTSTKey : public MSGI::TMessage<CMsgTSTKey> {
    QEL_MESSAGE_CLASS(CMsgTSTKey);
    using CMsgTSTKeySender = MSGI::TMsgSender<CMsgTSTKey>;
    using CMsgTSTKeyReceiver = MSGI::TKeyedReceiver<CMsgTSTKey, std::int32_t>;

    CMsgTSTKey() = default;
    explicit CMsgTSTKey(std::int32_t key) : m_key(key) {}
    std::int32_t getKey() const { return m_key; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Key", m_key); }
    // Passes over the plain list it is given and hands the message to the table, which offers it
    // only to the receivers of m_key.
    bool deliver(MSGI::IMsgReceiverList&, MSGI::IMsgReceiver* addressee) override
    {
        return keyedReceivers().deliver(m_key, *this, addressee);
    }
    static MSGI::TKeyedReceiverTable<std::int32_t>& keyedReceivers()
    {
        // Built on the first call, on this class's channel, and shared by all later callers.
        static MSGI::TKeyedReceiverTable<std::int32_t> table(getClassChannel());
        return table;
    }

private:
    std::int32_t m_key = 0;
};

QEL_DEFINE_MESSAGE(CMsgTSTKey);

class KeyProbe : public CMsgTSTKey::CMsgTSTKeyReceiver {
public:
    // Direct delivery runs receive inside send, so the test can check the counts as soon as run
    // returns, with no waiting.
    KeyProbe() { setDirectDelivery(true); }
    void receive(const CMsgTSTKey& message) override
    {
        last = message.getKey();
        ++count;
    }
    std::atomic<int> count{0};
    std::atomic<std::int32_t> last{-1};
};

class KeyedReceiversTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
    }
};

}  // namespace

TEST_F(KeyedReceiversTest, AMessageReachesOnlyTheReceiversOfItsKey)
{
    Worker w = worker("Keys");
    KeyProbe& seven = makeOn<KeyProbe>(w);
    KeyProbe& eight = makeOn<KeyProbe>(w);
    MSGI::TKeyedReceiverTable<std::int32_t>& table = CMsgTSTKey::keyedReceivers();
    // Unlike plain receivers, which join on construction, the two probes exist without being
    // counted here.
    EXPECT_EQ(CMsgTSTKey::getReceiverCount(), 0);
    w.run([&] {
        seven.subscribe(7);
        // The repeat adds nothing: key 7 still counts one receiver, and keys 7 and 8 make two.
        seven.subscribe(7);
        eight.subscribe(8);
    });
    EXPECT_EQ(table.getReceiverCount(7), 1);
    EXPECT_EQ(table.getKeyCount(), 2);
    w.run([&] {
        CMsgTSTKey::CMsgTSTKeySender sender;
        sender.send(7);
        // No one holds key 9, so this message reaches neither probe and last stays 7.
        sender.send(9);
    });
    EXPECT_EQ(seven.count, 1);
    EXPECT_EQ(seven.last, 7);
    EXPECT_EQ(eight.count, 0);

    // A key goes with its last receiver: this takes the keys from 2 to 1, and destroying eight,
    // still subscribed to 8, takes them to 0.
    w.run([&] { seven.unsubscribe(7); });
    EXPECT_EQ(table.getReceiverCount(7), 0);
    EXPECT_EQ(table.getKeyCount(), 1);
    destroyOn(w, eight);
    EXPECT_EQ(table.getKeyCount(), 0);
    w.run([&] {
        CMsgTSTKey::CMsgTSTKeySender sender;
        sender.send(8);
    });
    EXPECT_EQ(seven.count, 1);
}
