// The start arbitration of the main drive: the before-start confirmation of connected parties,
// answered once per outstanding request, and the set of parties that disable the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTesting.h"
#include "interfaces/UMSI/BeforeStartMessages.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "messaging/MessagingTesting.h"
#include "support/TraceLineCollector.h"

using namespace messaging_testing;
using window_testing::Journal;
using namespace UMSI;

namespace {

// The drive's side: asks, and records the answers "Ok" and "Failed".
class StartControl : public CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartSender,
                     public CMsgUMSImmediatelyBeforeStartOk::CMsgUMSImmediatelyBeforeStartOkReceiver,
                     public CMsgUMSImmediatelyBeforeStartFailed::CMsgUMSImmediatelyBeforeStartFailedReceiver {
public:
    // The journal is borrowed, not owned: it belongs to the fixture and has to outlive this
    // object.
    explicit StartControl(Journal* journal) : m_journal(journal) {}
    void receive(const CMsgUMSImmediatelyBeforeStartOk&) override { m_journal->add("Ok"); }
    void receive(const CMsgUMSImmediatelyBeforeStartFailed&) override { m_journal->add("Failed"); }

private:
    Journal* m_journal;
};

class Party : public CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver {
public:
    Party(Journal* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    // Only notes that it was asked. It gives no answer itself, so a request stays open until the
    // test confirms, denies or disconnects for it.
    void receive(const CMsgUMSImmediatelyBeforeStart&) override { m_journal->add(m_name + " asked"); }

private:
    Journal* m_journal;
    std::string m_name;
};

// Records the disables and clears passed on: "+" and "-".
class DisableWatch : public CMsgUMSDisableStart::CMsgUMSDisableStartReceiver {
public:
    explicit DisableWatch(Journal* journal) : m_journal(journal) {}
    // Notes the kind of message but not its party, so the journal shows what was passed on and not
    // who caused it.
    void receive(const CMsgUMSDisableStart& m) override { m_journal->add(m.getSet() ? "+" : "-"); }

private:
    Journal* m_journal;
};

// Runs the drive and two parties on workers of their own, so requests and answers cross threads as
// separate messages. The journals are shared with the objects made there and are read by the test
// after settling.
class StartArbitrationTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        // The set of disabling parties is static, so it is emptied before messaging starts and
        // again in TearDown(). An entry left by one test would otherwise keep the start disabled
        // in the next.
        CMsgUMSDisableStart::resetDisabling();
        MSGI::IMsgChannel::startMessaging();
        drive = worker("Drive");
        threadA = worker("PartyA");
        threadB = worker("PartyB");
        // Made on the drive's worker, where it receives the answers; the fixture keeps a plain
        // pointer and does not delete it.
        control = &makeOn<StartControl>(drive, &answers);
    }
    void TearDown() override
    {
        CMsgUMSDisableStart::resetDisabling();
        MessagingTest::TearDown();
    }
    // One pass is not enough, because handling a message on one worker may queue another for a
    // worker already flushed. An answer caused on PartyB, for example, reaches the drive only in
    // the second pass. Three passes cover the way there and back.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            drive.flush();
            threadA.flush();
            threadB.flush();
        }
    }

    Worker drive;
    Worker threadA;
    Worker threadB;
    StartControl* control = nullptr;
    Journal answers;
    Journal asked;
};

}  // namespace

TEST_F(StartArbitrationTest, TheConfirmationTable)
{
    Party& p = makeOn<Party>(threadA, &asked, "P");
    Party& q = makeOn<Party>(threadB, &asked, "Q");
    enum Op { Request, Connect, Disconnect, Confirm, Deny };
    // One row: the operation, the party that does it (null for a request, which the drive makes)
    // and the answers the drive must hear because of it.
    struct Step {
        const char* what;
        Op op;
        Party* who;
        std::vector<std::string> answers;
    };
    // The rows build on one another: connections and an open request carry over, so a row cannot
    // be moved or removed alone. Connecting P twice shows why: with two entries, P's single
    // confirmation would leave one open, and Q's would not bring the Ok. A party that leaves while
    // awaited counts as agreeing, so the request is decided with Ok, not Failed.
    const std::vector<Step> steps = {
        {"no party: Ok at once", Request, nullptr, {"Ok"}},
        {"P connects", Connect, &p, {}},
        {"Q connects", Connect, &q, {}},
        {"a request waits for both", Request, nullptr, {}},
        {"the first confirmation is not enough", Confirm, &p, {}},
        {"the second is", Confirm, &q, {"Ok"}},
        {"a new request", Request, nullptr, {}},
        {"one denial fails it at once", Deny, &p, {"Failed"}},
        {"a confirmation after the denial answers nothing", Confirm, &q, {}},
        {"a confirmation with no request answers nothing", Confirm, &p, {}},
        {"P connects again: still one entry", Connect, &p, {}},
        {"a request", Request, nullptr, {}},
        {"P's one confirmation", Confirm, &p, {}},
        {"and Q's", Confirm, &q, {"Ok"}},
        {"a request", Request, nullptr, {}},
        {"Q confirms", Confirm, &q, {}},
        {"P, still awaited, leaves: decided", Disconnect, &p, {"Ok"}},
        {"a denial with no request answers nothing", Deny, &q, {}},
        {"a request awaits Q", Request, nullptr, {}},
        {"Q leaves: decided", Disconnect, &q, {"Ok"}},
        {"nobody connected again", Request, nullptr, {"Ok"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.op == Request) {
            drive.run([&] { control->send(); });
        } else {
            // A party connects, answers and leaves on the worker it was made on, so the operation
            // is run there and not on the test thread.
            Worker& on = s.who == &p ? threadA : threadB;
            on.run([&] {
                switch (s.op) {
                case Connect: s.who->connect(); break;
                case Disconnect: s.who->disconnect(); break;
                case Confirm: s.who->confirm(); break;
                default: s.who->deny(); break;
                }
            });
        }
        settle();
        // take() also empties the journal, so a row sees only its own answers, and a surplus one
        // shows up at the row that caused it.
        EXPECT_EQ(answers.take(), s.answers);
    }
    // The last request found no party and was decided at once, so none may remain open.
    EXPECT_FALSE(CImmediatelyBeforeStartManager::isRequestOutstanding());
}

TEST_F(StartArbitrationTest, OnlyConnectedPartiesAreAsked)
{
    Party& p = makeOn<Party>(threadA, &asked, "P");
    Party& q = makeOn<Party>(threadB, &asked, "Q");
    testing_support::TraceLineCollector lines;
    // Replaces the fixture's collector with a local one to read the confirmation's trace. It has
    // to be swapped back before the local one goes out of scope.
    TCSI::setTraceController(&lines);
    CMsgUMSImmediatelyBeforeStart::getClassChannel().getTraceChannel().setLevel(TCSI::Level::Info);
    threadA.run([&] { p.connect(); });
    drive.run([&] { control->send(); });
    settle();
    EXPECT_EQ(asked.take(), std::vector<std::string>{"P asked"}) << "Q never connected";
    threadA.run([&] { p.confirm(); });
    settle();
    EXPECT_EQ(answers.take(), std::vector<std::string>{"Ok"});
    const std::vector<std::string> traced = lines.texts("CMsgUMSImmediatelyBeforeStart");
    ASSERT_FALSE(traced.empty());
    // rfind() with position 0 can only match at the very beginning, so this tests for a prefix.
    EXPECT_EQ(traced.back().rfind("Confirmed by ", 0), 0u) << traced.back();
    EXPECT_NE(traced.back().find("Party"), std::string::npos) << "the party's class name";
    CMsgUMSImmediatelyBeforeStart::getClassChannel().getTraceChannel().resetLevel();
    TCSI::setTraceController(&traces);
    // P is destroyed while still connected, without disconnecting first. Its entry must go with
    // it: if it stayed, the next request would wait for a party that cannot answer, and the Ok
    // expected below would not come.
    destroyOn(threadB, q);
    destroyOn(threadA, p);
    drive.run([&] { control->send(); });
    settle();
    EXPECT_EQ(answers.take(), std::vector<std::string>{"Ok"}) << "a destroyed party is gone";
    EXPECT_TRUE(asked.take().empty());
}

TEST_F(StartArbitrationTest, TheDisablingParties)
{
    Journal passed;
    makeOn<DisableWatch>(drive, &passed);
    using Source = CMsgUMSDisableStart::CMsgUMSDisableStartSender;
    Source& a = makeOn<Source>(threadA);
    Source& b = makeOn<Source>(threadB);
    EXPECT_FALSE(CMsgUMSDisableStart::isStartDisabled()) << "before any disable";
    struct Step {
        const char* what;
        // Null also selects another way of sending further down: through a plain sender, with a
        // message that carries no party.
        Source* who;  // null: a message made by the factory
        bool set;
        std::vector<std::string> passed;
        bool disabled;
    };
    // The rows share one set of parties, and their order matters. A disable is passed on even if
    // its party is already in the set; a clear is passed on only when it removes the last entry.
    // After A and B, for example, A's clear leaves B and is held back, and B's clear empties the
    // set and gives "-". A disable without a party is an entry of its own, which A's clear does
    // not touch.
    const std::vector<Step> steps = {
        {"A disables", &a, true, {"+"}, true},
        {"B disables too: passed on", &b, true, {"+"}, true},
        {"A clears: B still disables", &a, false, {}, true},
        {"A clears again: nothing", &a, false, {}, true},
        {"B clears the last disable", &b, false, {"-"}, false},
        {"a clear of no party changes nothing", &b, false, {}, false},
        {"A twice", &a, true, {"+"}, true},
        {"A twice, passed on again", &a, true, {"+"}, true},
        {"one clear of A ends it: one entry", &a, false, {"-"}, false},
        {"a script's disable has no party", nullptr, true, {"+"}, true},
        {"A's clear does not end it", &a, false, {}, true},
        {"only a clear without a party does", nullptr, false, {"-"}, false},
    };
    // A sender without a party of its own, for the rows that imitate a script. It is made on
    // PartyA's worker and therefore used from there.
    auto& scriptSender = makeOn<MSGI::TMsgSender<CMsgUMSDisableStart>>(threadA);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.who == nullptr) {
            threadA.run([&] {
                // As the factory makes it: no party.
                CMsgUMSDisableStart* message = CMsgUMSDisableStart::create(true, s.set, nullptr);
                scriptSender.sendMessage(*message);
            });
        } else {
            (s.who == &a ? threadA : threadB).run([&] { s.who->send(s.set); });
        }
        // Flushing the drive alone is enough: these messages go one way, from a party's worker to
        // the watch, and nothing is sent back.
        drive.flush();
        EXPECT_EQ(passed.take(), s.passed);
        EXPECT_EQ(CMsgUMSDisableStart::isStartDisabled(), s.disabled);
    }
}
