// The application bus in a running system: order of handlers, kind filters, delivery on the
// bus thread and on clients' threads, and the life of bus messages.
#include "BusTesting.h"


using namespace bus_testing;

namespace {

std::vector<std::int32_t> kindsOf(Journal& journal, const std::string& handler)
{
    std::vector<std::int32_t> kinds;
    for (const Visit& v : journal.visits()) {
        if (v.handler == handler) kinds.push_back(v.kind);
    }
    return kinds;
}

}  // namespace

TEST_F(BusTest, HandlersGetAMessageFromTheHighestPriorityDownAndTheNewestFirstAmongEquals)
{
    const std::vector<std::pair<std::string, std::int32_t>> subscriptions = {
        {"p1", 1}, {"first5", 5}, {"second5", 5}, {"p7", 7}, {"p-3", -3}};
    for (const auto& [name, priority] : subscriptions) {
        RecordingHandler& h = handler(name);
        h.setAccepting(MSBI::kMsgSimKeyPressed, true);
        ASSERT_TRUE(h.subscribe(priority));
    }
    bus->send(new MSBI::CMsgSimKeyPressed(3));
    ASSERT_TRUE(journal.waitFor(5));
    EXPECT_EQ(journal.handlers(), (std::vector<std::string>{"p7", "second5", "first5", "p1", "p-3"}));
    for (const Visit& v : journal.visits()) EXPECT_EQ(v.threadId, manager->getThread()->getOSThreadId());
}

TEST_F(BusTest, AHandlerGetsOnlyTheKindsItAcceptsAndKindFortyStandsForAll)
{
    RecordingHandler& keys = handler("keys");
    keys.setAccepting(MSBI::kMsgSimKeyPressed, true);
    keys.setAccepting(MSBI::kMsgSimKeyReleased, true);
    keys.setAccepting(MSBI::kMsgSimKeyReleased, false);
    RecordingHandler& all = handler("all");
    all.setAccepting(MSBI::kAllKinds, true);
    RecordingHandler& none = handler("none");
    RecordingHandler& narrowed = handler("narrowed");
    narrowed.setAccepting(MSBI::kMsgTerminateSystem, true);
    narrowed.setAccepting(MSBI::kAllKinds, true);
    narrowed.setAccepting(MSBI::kAllKinds, false);
    for (RecordingHandler* h : {&keys, &all, &none, &narrowed}) ASSERT_TRUE(h->subscribe(1));

    bus->send(new MSBI::CMsgSimKeyPressed(1));
    bus->send(new MSBI::CMsgSimKeyReleased(1));
    bus->send(new MSBI::CMsgTerminateSystem);
    bus->send(new MSBI::CMsgSrcCommand(0));
    flushBus();
    EXPECT_EQ(kindsOf(journal, "keys"), (std::vector<std::int32_t>{9}));
    EXPECT_EQ(kindsOf(journal, "all"), (std::vector<std::int32_t>{9, 10, 22, 7}));
    EXPECT_EQ(kindsOf(journal, "none"), (std::vector<std::int32_t>{}));
    EXPECT_EQ(kindsOf(journal, "narrowed"), (std::vector<std::int32_t>{22}));
}

TEST_F(BusTest, AClientGetsItsMessagesOnItsOwnThreadAndAPlainHandlerOnTheBusThread)
{
    Worker a = worker("A");
    Worker b = worker("B");
    RecordingClient& onB = client("onB", b);
    RecordingHandler& plain = handler("plain");
    for (MSBI::CMsgHandler* h : std::initializer_list<MSBI::CMsgHandler*>{&onB, &plain}) {
        h->setAccepting(MSBI::kMsgEnterInitialMode, true);
        ASSERT_TRUE(h->subscribe(1));
    }
    a.run([&] { bus->send(new MSBI::CMsgEnterInitialMode); });
    bus->send(new MSBI::CMsgEnterInitialMode);
    ASSERT_TRUE(journal.waitFor(4));
    for (const Visit& v : journal.visits()) {
        EXPECT_EQ(v.threadId, v.handler == "onB" ? b.id() : manager->getThread()->getOSThreadId()) << v.handler;
    }
}

TEST_F(BusTest, EveryBusMessageIsFreedAfterItsLastHolderAlsoWhenAHandlerKeptIt)
{
    Worker a = worker("A");
    Worker b = worker("B");
    RecordingClient& client = this->client("client", b);
    std::vector<MMU::CRcPtrConst<MSBI::IMsg>> kept;  // only touched on B
    client.onVisit = [&](const MSBI::IMsg& message) {
        if (static_cast<const MSBI::CMsgSimKeyPressed&>(message).getKey() % 100 == 0) kept.emplace_back(&message);
    };
    RecordingHandler& plain = handler("plain");
    for (MSBI::CMsgHandler* h : std::initializer_list<MSBI::CMsgHandler*>{&client, &plain}) {
        h->setAccepting(MSBI::kMsgSimKeyPressed, true);
        ASSERT_TRUE(h->subscribe(1));
    }
    constexpr int sends = 10000;
    std::thread other([&] {
        for (int i = 0; i < sends / 2; ++i) bus->send(new CountedKeyPressed(static_cast<std::uint16_t>(2 * i)));
    });
    a.run([&] {
        for (int i = 0; i < sends / 2; ++i) bus->send(new CountedKeyPressed(static_cast<std::uint16_t>(2 * i + 1)));
    });
    other.join();
    ASSERT_TRUE(journal.waitFor(2 * sends));
    b.flush();
    EXPECT_EQ(kept.size(), 100u);
    EXPECT_TRUE(eventually([] { return CountedKeyPressed::live.load() == 100; })) << CountedKeyPressed::live.load();
    b.run([&] { kept.clear(); });
    EXPECT_EQ(CountedKeyPressed::live.load(), 0);
}

TEST_F(BusTest, AMessageNoHandlerAcceptsIsDroppedAndFreed)
{
    RecordingHandler& other = handler("other");
    other.setAccepting(MSBI::kMsgSimKeyReleased, true);
    ASSERT_TRUE(other.subscribe(1));
    bus->send(new CountedKeyPressed(4));
    flushBus();
    EXPECT_EQ(journal.count(), 0u);
    EXPECT_EQ(CountedKeyPressed::live.load(), 0);
    EXPECT_TRUE(lines.waitFor("MSB", "MsgSimKeyPressed: no handler"));
}

TEST_F(BusTest, ASecondSubscriptionIsRefusedAndAnUnsubscribedHandlerGetsNothingMore)
{
    RecordingHandler& h = handler("h");
    h.setAccepting(MSBI::kMsgSimKeyPressed, true);
    ASSERT_TRUE(h.subscribe(1));
    EXPECT_FALSE(h.subscribe(9));
    bus->send(new MSBI::CMsgSimKeyPressed(1));
    flushBus();
    EXPECT_EQ(journal.count(), 1u);
    h.unsubscribe();
    EXPECT_FALSE(h.isSubscribed());
    bus->send(new MSBI::CMsgSimKeyPressed(2));
    flushBus();
    EXPECT_EQ(journal.count(), 1u);
    // And it may come back.
    ASSERT_TRUE(h.subscribe(1));
    bus->send(new MSBI::CMsgSimKeyPressed(3));
    flushBus();
    EXPECT_EQ(journal.count(), 2u);
}

TEST_F(BusTest, AHandlerMayChangeTheListAndSendFromInsideItsHandling)
{
    RecordingHandler& first = handler("first");
    RecordingHandler& second = handler("second");
    RecordingHandler& late = handler("late");
    first.onVisit = [&](const MSBI::IMsg& message) {
        if (message.getKind() != MSBI::kMsgSimKeyPressed) return;
        second.unsubscribe();
        ASSERT_TRUE(late.subscribe(0));
        bus->send(new MSBI::CMsgSimKeyReleased(1));
    };
    for (RecordingHandler* h : {&first, &second, &late}) h->setAccepting(MSBI::kAllKinds, true);
    ASSERT_TRUE(first.subscribe(5));
    ASSERT_TRUE(second.subscribe(3));
    bus->send(new MSBI::CMsgSimKeyPressed(1));
    ASSERT_TRUE(journal.waitFor(3));
    flushBus();
    // The one that left is skipped; the one that came is in the list for this message too.
    EXPECT_EQ(kindsOf(journal, "first"), (std::vector<std::int32_t>{9, 10}));
    EXPECT_EQ(kindsOf(journal, "second"), (std::vector<std::int32_t>{}));
    EXPECT_EQ(kindsOf(journal, "late"), (std::vector<std::int32_t>{10}));
}

TEST_F(BusTest, DeletingASubscribedHandlerWarnsAndUnsubscribesIt)
{
    Worker b = worker("B");
    RecordingHandler& stays = handler("stays");
    stays.setAccepting(MSBI::kMsgSimKeyPressed, true);
    ASSERT_TRUE(stays.subscribe(1));
    auto* doomed = new RecordingHandler("doomed", journal);
    auto* doomedClient = new RecordingClient("doomedClient", journal, b.thread);
    ASSERT_TRUE(doomedClient->startBehavior());
    for (MSBI::CMsgHandler* h : std::initializer_list<MSBI::CMsgHandler*>{doomed, doomedClient}) {
        h->setAccepting(MSBI::kMsgSimKeyPressed, true);
        ASSERT_TRUE(h->subscribe(2));
    }
    delete doomed;
    b.run([&] { delete doomedClient; });
    const std::string warning = "MSBI::CMsgHandler deleted while still subscribed - handler will be unsubscribed!";
    EXPECT_EQ(lines.texts("MSBI"), (std::vector<std::string>{warning, warning}));
    bus->send(new MSBI::CMsgSimKeyPressed(1));
    ASSERT_TRUE(journal.waitFor(1));
    flushBus();
    b.flush();
    EXPECT_EQ(journal.handlers(), (std::vector<std::string>{"stays"}));
}

TEST_F(BusTest, TheBusIsCreatedOnTheManagersThreadAndTracesWhatItDispatches)
{
    EXPECT_EQ(manager->getName(), "MSB");
    EXPECT_EQ(static_cast<MSB::CMsgBus*>(bus)->getThread(), manager->getThread());
    RecordingHandler& h = handler("tracer");
    h.setAccepting(MSBI::kMsgSrcCommand, true);
    ASSERT_TRUE(h.subscribe(1));
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStop));
    EXPECT_TRUE(lines.waitFor("MSB", "tracer: MsgSrcCommand eStop"));
}

TEST_F(BusTest, MessagesStillQueuedForAClientAreFreedWhenTheClientGoes)
{
    Worker b = worker("B");
    auto* doomed = new RecordingClient("doomed", journal, b.thread);
    ASSERT_TRUE(doomed->startBehavior());
    doomed->setAccepting(MSBI::kMsgSimKeyPressed, true);
    ASSERT_TRUE(doomed->subscribe(1));
    // B is busy in a handler that waits for the test and then deletes the client, on B.
    std::mutex m;
    std::condition_variable changed;
    bool running = false, go = false;
    std::thread holder([&] {
        b.run([&] {
            std::unique_lock lock(m);
            running = true;
            changed.notify_all();
            changed.wait(lock, [&] { return go; });
            doomed->unsubscribe();
            delete doomed;
        });
    });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return running; }));
    }
    for (std::uint16_t key = 0; key < 5; ++key) bus->send(new CountedKeyPressed(key));
    flushBus();
    EXPECT_EQ(CountedKeyPressed::live.load(), 5);  // each held by its event in B's queue
    {
        std::lock_guard lock(m);
        go = true;
    }
    changed.notify_all();
    holder.join();
    b.flush();
    EXPECT_EQ(CountedKeyPressed::live.load(), 0);
    EXPECT_EQ(journal.count(), 0u);
}
