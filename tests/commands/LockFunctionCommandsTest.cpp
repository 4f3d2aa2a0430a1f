// The lock command across executers on two threads, script functions, and the file copy,
// run as scripts on the stepped tick.
#include "CommandTesting.h"

#include <algorithm>

#include "support/FileAccessTesting.h"

using namespace command_testing;

namespace {

std::string waitCommand(std::int32_t ms)
{
    return element("CCmdWait", attribute("TimeoutMs", std::to_string(ms)));
}
// A lock of the id around the command; no LockTimeoutMs element for 0.
std::string lock(std::int32_t id, std::int32_t timeoutMs, const std::string& command)
{
    return element("CCmdLock", attribute("Id", std::to_string(id)) +
                                   (timeoutMs != 0 ? attribute("LockTimeoutMs", std::to_string(timeoutMs)) : "") +
                                   asAttribute("NestedCommands", command));
}
// Waits until a variable that nothing sets becomes 1.
std::string forever()
{
    return sequence({set("forever", 0), element("CCmdCheckVariable", attribute("TimeoutMs", "-1") +
                                                                        attribute("Name", text("forever")) + attribute("Value", "1"))});
}
std::string define(const std::string& name, const std::string& body)
{
    return element("CCmdFunctionDefine", attribute("FunctionName", text(name)) + asAttribute("Commands", body));
}
std::string call(const std::string& name)
{
    return element("CCmdFunctionExecute", attribute("FunctionName", text(name)));
}
// A path in a script text, its backslashes escaped.
std::string path(const std::string& value)
{
    std::string escaped;
    for (const char c : value) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text(escaped);
}
std::string copyFile(const std::string& from, const std::string& to, std::int32_t backupNr)
{
    return element("CCmdCopyFile", attribute("SourcePath", path(from)) + attribute("DestinationPath", path(to)) +
                                       (backupNr != 0 ? attribute("BackupNr", std::to_string(backupNr)) : ""));
}

}  // namespace

class LockFunctionCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        peer = &make<thread_manager_testing::OnThread>(registered("Peer").getThread());
    }
    void TearDown() override
    {
        ASSERT_TRUE(peer->run([] { CMDI::CCmdExecuter::deleteAllOnCallingThread(); }));
        CommandTest::TearDown();
    }
    // Starts a script in an executer of the peer thread, deleted when it ends.
    void startOnPeer(const std::string& text, RecordingClient& client)
    {
        ASSERT_TRUE(peer->run([&] {
            auto* executer = new CMDI::CCmdExecuter;
            EXPECT_TRUE(executer->loadScriptString(text));
            executer->execute(&client, true);
        }));
        ASSERT_TRUE(peer->run([] {}));
    }
    // Starts a script on the script thread, deleted when it ends.
    void startHere(const std::string& text, RecordingClient& client)
    {
        CMDI::CCmdExecuter* executer = loaded(text);
        onScriptThread([&] { executer->execute(&client, true); });
        settle();
    }
    // Steps the clock, letting both threads take what follows, until the clients have heard
    // as many ends (or the limit).
    int stepUntil(std::initializer_list<RecordingClient*> clients, int maxTicks = 300)
    {
        const auto ended = [&] {
            return std::all_of(clients.begin(), clients.end(), [](RecordingClient* c) { return !c->heard().empty(); });
        };
        int ticks = 0;
        while (!ended() && ticks < maxTicks) {
            tick();
            settle(peer);
            ++ticks;
        }
        return ticks;
    }
    // Lets the peer thread run until the probe of that value has run (or a limit).
    void awaitProbe(std::int32_t value)
    {
        for (int round = 0; round < 2000; ++round) {
            const std::vector<std::int32_t> values = CCmdTSTProbe::values();
            if (std::find(values.begin(), values.end(), value) != values.end()) return;
            ASSERT_TRUE(peer->run([] {}));
        }
        ADD_FAILURE() << "probe " << value << " did not run";
    }
    std::vector<std::string> linesOf(const std::string& className)
    {
        std::vector<std::string> found;
        for (const std::string& text : lines.texts("CMDI")) {
            if (text.rfind(className + ": ", 0) == 0) found.push_back(text);
        }
        return found;
    }

    thread_manager_testing::OnThread* peer = nullptr;
};

// The first lock command to execute holds the lock; the other's nested commands start only
// after the first has released it, on their own thread.
TEST_F(LockFunctionCommandsTest, LocksOfOneIdOnTwoThreadsRunInRequestOrder)
{
    RecordingClient first;
    RecordingClient second;
    RecordingClient other;
    startOnPeer(script({lock(5, 0, sequence({probe(11), waitCommand(100), probe(12)}))}), first);
    awaitProbe(11);
    startHere(script({lock(5, 0, sequence({probe(21), waitCommand(10), probe(22)}))}), second);
    startHere(script({lock(6, 0, sequence({probe(31)}))}), other);
    // A different id never waits.
    EXPECT_EQ(other.heard(), "S");
    stepUntil({&first, &second});
    EXPECT_EQ(first.heard() + second.heard(), "SS");
    EXPECT_EQ(CCmdTSTProbe::values(), (std::vector<std::int32_t>{11, 31, 12, 21, 22}));
    const auto runs = CCmdTSTProbe::runs();
    EXPECT_NE(runs[0].threadId, runs[3].threadId);
    EXPECT_EQ(runs[1].threadId, runs[3].threadId);
}

// A waiter whose LockTimeoutMs runs out fails and leaves the queue; the holder goes on and
// the next waiter gets the lock as soon as the holder releases it.
TEST_F(LockFunctionCommandsTest, ALockTimeOutFailsWithoutDisturbingTheOthers)
{
    RecordingClient holder;
    RecordingClient impatient;
    RecordingClient patient;
    startOnPeer(script({lock(7, 0, sequence({probe(1), waitCommand(300), probe(2)}))}), holder);
    awaitProbe(1);
    startHere(script({lock(7, 100, probe(3))}), impatient);
    startHere(script({lock(7, -1, probe(4))}), patient);
    const int failedAfter = stepUntil({&impatient});
    EXPECT_EQ(impatient.heard(), "F");
    EXPECT_GE(failedAfter, 10);
    EXPECT_LE(failedAfter, 13);
    EXPECT_TRUE(linesOf("CCmdLock").empty());
    const int releasedAfter = failedAfter + stepUntil({&holder, &patient});
    EXPECT_EQ(holder.heard() + patient.heard(), "SS");
    // The holder's 300 ms, and the next waiter at once after it (the peer thread may lag a tick).
    EXPECT_GE(releasedAfter, 30);
    EXPECT_LE(releasedAfter, 34);
    EXPECT_EQ(CCmdTSTProbe::values(), (std::vector<std::int32_t>{1, 2, 4}));
}

// Terminating a waiting lock leaves the queue; terminating the holder passes the lock on.
TEST_F(LockFunctionCommandsTest, TerminatedLocksLeaveTheQueueAndPassTheLockOn)
{
    RecordingClient holder;
    RecordingClient waiting;
    RecordingClient last;
    CMDI::CCmdExecuter* holding = loaded(script({lock(8, 0, sequence({probe(1), forever()}))}));
    CMDI::CCmdExecuter* waiter = loaded(script({lock(8, 0, probe(2))}));
    onScriptThread([&] { holding->execute(&holder, false); });
    onScriptThread([&] { waiter->execute(&waiting, false); });
    settle();
    startOnPeer(script({lock(8, 0, probe(3))}), last);
    waiter->terminate();
    settle();
    holding->terminate();
    settle();
    stepUntil({&last});
    EXPECT_EQ(last.heard(), "S");
    EXPECT_EQ(CCmdTSTProbe::values(), (std::vector<std::int32_t>{1, 3}));
}

// A lock inside a lock of the same id would wait for ever: it fails at once instead.
TEST_F(LockFunctionCommandsTest, ANestedLockOfTheSameIdFailsAtOnce)
{
    RecordingClient client;
    run(script({lock(9, 0, sequence({probe(1), lock(9, 0, probe(2))})), lock(9, 0, probe(3))}), client);
    EXPECT_EQ(client.heard(), "F");
    EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{1});
    EXPECT_EQ(linesOf("CCmdLock"), std::vector<std::string>{"CCmdLock: Lock 9 is held by a command that runs this one"});
    // The lock was released: a later script gets it.
    RecordingClient later;
    run(script({lock(9, 0, probe(4)), element("CCmdLock", attribute("Id", "9") + "<NestedCommands TYPE=\"NULL\"></NestedCommands>")}), later);
    EXPECT_EQ(later.heard(), "S");
}

TEST_F(LockFunctionCommandsTest, FunctionsAreDefinedWhenTheScriptIsPrepared)
{
    const struct {
        const char* what;
        std::string script;
        char outcome;
        std::vector<std::int32_t> probes;
        const char* line;
    } cases[] = {
        {"a call before its definition runs the body, twice for two calls",
         script({call("f"), probe(0), call("f"), define("f", sequence({probe(1), probe(2)}))}), 'S', {1, 2, 0, 1, 2}, nullptr},
        {"executing a definition runs nothing", script({define("f", probe(1))}), 'S', {}, nullptr},
        {"the first of two definitions is used, the second fails",
         script({define("g", probe(1)), call("g"), define("g", probe(2)), probe(3)}), 'F', {1}, nullptr},
        {"a call of an unknown name", script({call("nothing")}), 'F', {}, "CCmdFunctionExecute: No Function!"},
        {"a definition without commands", script({element("CCmdFunctionDefine", attribute("FunctionName", text("e")) +
                                                                                     "<Commands TYPE=\"NULL\"></Commands>"),
                                                  call("e")}),
         'F', {}, "CCmdFunctionExecute: No Function!"},
        {"a body that fails fails the call", script({define("h", sequence({probe(1), element("CCmdFail")})), call("h"), probe(2)}),
         'F', {1}, nullptr},
        {"a function that calls itself", script({define("r", sequence({probe(1), call("r")})), call("r")}), 'F', {1},
         "CCmdFunctionExecute: Function r is running already"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCmdTSTProbe::clear();
        lines.clear();
        RecordingClient client;
        run(c.script, client);
        EXPECT_EQ(client.heard(), std::string(1, c.outcome));
        EXPECT_EQ(CCmdTSTProbe::values(), c.probes);
        if (c.line != nullptr) {
            const std::string line = c.line;
            EXPECT_EQ(linesOf(line.substr(0, line.find(':'))), std::vector<std::string>{line});
        }
    }
}

// A function of one executer's script is not seen by another's.
TEST_F(LockFunctionCommandsTest, FunctionsBelongToTheirSession)
{
    RecordingClient definer;
    CMDI::CCmdExecuter* defining = loaded(script({define("shared", probe(1)), forever()}));
    onScriptThread([&] { defining->execute(&definer, false); });
    settle();
    RecordingClient caller;
    run(script({set("x", 0), call("shared")}), caller);
    EXPECT_EQ(caller.heard(), "F");
    EXPECT_TRUE(CCmdTSTProbe::values().empty());
    defining->terminate();
    settle();
}

TEST_F(LockFunctionCommandsTest, ACopyGoesToTheNumberedBackupName)
{
    std::filesystem::create_directories(root / "logs");
    testing_support::writeFile(root / "logs" / "log.txt", "some lines\r\n");
    RecordingClient client;
    run(script({copyFile("V:\\logs\\log.txt", "V:\\logs\\log.txt", 3), copyFile("logs\\log.txt", "logs\\copy.txt", 0)}), client);
    EXPECT_EQ(client.heard(), "S");
    EXPECT_EQ(testing_support::readFile(root / "logs" / "log3.txt"), "some lines\r\n");
    EXPECT_EQ(testing_support::readFile(root / "logs" / "copy.txt"), "some lines\r\n");

    const struct {
        std::string from;
        std::string to;
        const char* line;
    } refused[] = {
        {"logs\\missing.txt", "logs\\x.txt", "CCmdCopyFile: Failed to copy from logs\\missing.txt to logs\\x.txt"},
        {"logs\\log.txt", "..\\outside.txt", "CCmdCopyFile: Failed to copy from logs\\log.txt to ..\\outside.txt"},
        {"..\\..\\etc\\passwd", "logs\\p.txt", "CCmdCopyFile: Failed to copy from ..\\..\\etc\\passwd to logs\\p.txt"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.line);
        lines.clear();
        RecordingClient failed;
        run(script({copyFile(r.from, r.to, 0)}), failed);
        EXPECT_EQ(failed.heard(), "F");
        EXPECT_EQ(linesOf("CCmdCopyFile"), std::vector<std::string>{r.line});
    }
    EXPECT_FALSE(std::filesystem::exists(base / "outside.txt"));
    EXPECT_FALSE(std::filesystem::exists(root / "logs" / "p.txt"));

    // A copy that cannot be put in place, as on a full disk, fails too.
    lines.clear();
    RecordingClient full;
    {
        const testing_support::NoRoomForFiles noRoom;
        run(script({copyFile("logs\\log.txt", "logs\\full.txt", 0)}), full);
    }
    EXPECT_EQ(full.heard(), "F");
    EXPECT_EQ(linesOf("CCmdCopyFile"),
              std::vector<std::string>{"CCmdCopyFile: Failed to copy from logs\\log.txt to logs\\full.txt"});
    EXPECT_FALSE(std::filesystem::exists(root / "logs" / "full.txt"));
}
