// Helpers of the command tests: a fixture with the framework on a stepped 10 ms tick, the
// thread manager, a "Script" worker thread, message timers and messaging started, a data root
// with the zip container kind, and a trace collector; a probe command that records its runs;
// a recording callback and executer client; and the XML text of scripts.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "commands/CMDI/CCmdExecuter.h"
#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/ICmdCB.h"
#include "commands/CMDI/TraceChannel.h"
#include "app/ClassRegistrations.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"
#include "framework/ThreadManagerTesting.h"
#include "messaging/MSGI/CMyTimerFactory.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "persistence/FSAWin32/CZipFileContainer.h"
#include "serialisation/SERI/IFileContainer.h"
#include "serialisation/SERI/Serialize.h"
#include "support/FileAccessTesting.h"
#include "support/TraceLineCollector.h"

namespace command_testing {

inline std::uint32_t currentThreadId()
{
    return OXF::getOSFactory()->getCurrentThreadId();
}

// A command that records every execution (its attributes and thread) and then succeeds; it
// fails when "Fail" is set, in its first "FailRuns" runs, and from its run "FailFrom" on. It
// counts its runs until it is reset. Registered as "CCmdTSTProbe".
class CCmdTSTProbe : public CMDI::TCmd<CCmdTSTProbe> {
    QEL_COMMAND(CCmdTSTProbe);

    struct Run {
        std::int32_t value;
        bool flag;
        std::string text;
        std::uint32_t threadId;
    };

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Value", m_value);
        SERI::streamOptional(c, "Flag", m_flag, false);
        SERI::streamOptional(c, "Text", m_text, std::string());
        SERI::streamOptional(c, "Fail", m_fail, false);
        SERI::streamOptional(c, "FailRuns", m_failRuns, 0);
        SERI::streamOptional(c, "FailFrom", m_failFrom, 0);
    }
    void doReset() override { m_runs = 0; }
    void execute() override
    {
        {
            std::lock_guard lock(mutex());
            journal().push_back(Run{m_value, m_flag, m_text, currentThreadId()});
        }
        ++m_runs;
        if (m_fail || m_runs <= m_failRuns || (m_failFrom > 0 && m_runs >= m_failFrom)) {
            notifyFailed();
        } else {
            notifySuccessful();
        }
    }

    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<Run>& journal()
    {
        static std::vector<Run> runs;
        return runs;
    }
    static std::vector<Run> runs()
    {
        std::lock_guard lock(mutex());
        return journal();
    }
    static std::vector<std::int32_t> values()
    {
        std::vector<std::int32_t> v;
        for (const Run& run : runs()) v.push_back(run.value);
        return v;
    }
    static void clear()
    {
        std::lock_guard lock(mutex());
        journal().clear();
    }

    std::int32_t m_value = 0;
    bool m_flag = false;
    std::string m_text;
    bool m_fail = false;
    std::int32_t m_failRuns = 0;
    std::int32_t m_failFrom = 0;
    std::int32_t m_runs = 0;
};

// What a callback or an executer's client heard, in order ('S' success, 'F' failure).
class Outcomes {
public:
    void add(char outcome)
    {
        std::lock_guard lock(m_mutex);
        m_heard += outcome;
        m_threadIds.push_back(currentThreadId());
    }
    std::string heard() const
    {
        std::lock_guard lock(m_mutex);
        return m_heard;
    }
    std::vector<std::uint32_t> threadIds() const
    {
        std::lock_guard lock(m_mutex);
        return m_threadIds;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_heard;
    std::vector<std::uint32_t> m_threadIds;
};

class RecordingCB : public CMDI::ICmdCB, public Outcomes {
public:
    explicit RecordingCB(OXF::OMThread* thread) : m_thread(thread) {}
    OXF::OMThread* getThread() override { return m_thread; }
    void onCmdFailed() override { add('F'); }
    void onCmdSuccessful() override { add('S'); }

private:
    OXF::OMThread* m_thread;
};

class RecordingClient : public CMDI::CCmdExecuter::ICmdExecuterCB, public Outcomes {
public:
    void onExecuterFailed() override { add('F'); }
    void onExecuterSuccessful() override { add('S'); }
};

// A context whose end the tests watch: it records the thread that deleted it.
class WatchedContext : public CMDI::ICmdContext {
public:
    explicit WatchedContext(std::atomic<std::uint32_t>& deletedOn) : m_deletedOn(deletedOn) {}
    ~WatchedContext() override { m_deletedOn = currentThreadId(); }

private:
    std::atomic<std::uint32_t>& m_deletedOn;
};

// The script text: "<OBJECT>", a root composite holding the elements, "</OBJECT>".
inline std::string script(std::initializer_list<std::string> elements)
{
    std::string text = "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"" +
                       std::to_string(elements.size()) + "\">";
    for (const std::string& element : elements) text += element;
    return text + "</Commands></CCmdComposite></OBJECT>";
}

// One element of a command list: the class and its attribute elements.
inline std::string element(const std::string& type, const std::string& attributes = "")
{
    return "<Element TYPE=\"" + type + "\">" + attributes + "</Element>";
}

// One attribute element; text values are written in quotes with text().
inline std::string attribute(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + value + "</" + name + ">";
}
inline std::string text(const std::string& value)
{
    return "\"" + value + "\"";
}
// A nested command attribute (or message) of that class.
inline std::string nested(const std::string& name, const std::string& type, const std::string& attributes = "")
{
    return "<" + name + " TYPE=\"" + type + "\">" + attributes + "</" + name + ">";
}

// A number with every digit it has.
inline std::string number(double value)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.17g", value);
    return digits;
}
inline std::string set(const std::string& name, double value)
{
    return element("CCmdSetVariable", attribute("Name", text(name)) + attribute("Value", number(value)));
}

// A command list element ("<Element TYPE=...>...</Element>") made the command attribute name.
inline std::string asAttribute(const std::string& name, const std::string& command)
{
    const std::size_t open = command.find('>');
    const std::size_t close = command.rfind("</Element>");
    return "<" + name + command.substr(8, open - 8) + ">" + command.substr(open + 1, close - open - 1) + "</" + name + ">";
}
// The commands in a composite, one after the other.
inline std::string sequence(std::initializer_list<std::string> commands)
{
    std::string text = "<Commands SIZE=\"" + std::to_string(commands.size()) + "\">";
    for (const std::string& command : commands) text += command;
    return element("CCmdComposite", text + "</Commands>");
}
// Both commands side by side.
inline std::string parallel(const std::string& first, const std::string& second)
{
    return element("CCmdParallel", asAttribute("Command1", first) + asAttribute("Command2", second));
}

inline std::string probe(std::int32_t value, const std::string& more = "")
{
    return element("CCmdTSTProbe", "<Value>" + std::to_string(value) + "</Value>" + more);
}

class CommandTest : public thread_manager_testing::ThreadManagerTest {
protected:
    void SetUp() override
    {
        OXF::setTickTimerFactory(&MSGI::CMyTimerFactory::instance());
        ThreadManagerTest::SetUp();
        TCSI::setTraceController(&lines);
        createManager();
        MSGI::CTimerCBMgr::initialize();
        MSGI::IMsgChannel::resetMessaging();
        MSGI::IMsgChannel::startMessaging();
        FSAWin32::CZipFileContainer::registerContainerType();
        MAIN::registerClasses();
        CCmdTSTProbe::registerClass();
        CCmdTSTProbe::clear();
        // Every start and end of a command then leaves a line: settle sees the progress.
        CMDI::traceChannel().setLevel(TCSI::Level::Info);
        thread = registered("Script").getThread();
        runner = &make<thread_manager_testing::OnThread>(thread);
    }
    void TearDown() override
    {
        // Scripts a test left running end with their thread's executers.
        onScriptThread([] { CMDI::CCmdExecuter::deleteAllOnCallingThread(); });
        SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
        CMDI::traceChannel().resetLevel();
        ThreadManagerTest::TearDown();
        MSGI::IMsgChannel::resetMessaging();
        TCSI::setTraceController(nullptr);
    }

    // A thread that every settle goes through as well: the one that answers the scripts.
    thread_manager_testing::OnThread* settledWith = nullptr;

    // Runs the action on the script thread and waits until it has run.
    void onScriptThread(std::function<void()> action) { ASSERT_TRUE(runner->run(std::move(action))); }
    // Lets the script thread take what its events lead to, until several rounds through its
    // queue change nothing more (a round advances a chain of events by at least one step).
    // With another thread, every round goes through its queue as well, so that a chain going
    // back and forth between the two ends too.
    void settle(thread_manager_testing::OnThread* also = nullptr)
    {
        if (also == nullptr) also = settledWith;
        std::size_t seen = progress();
        for (int quiet = 0, rounds = 0; quiet < 8 && rounds < 2000; ++rounds) {
            if (also != nullptr) {
                EXPECT_TRUE(also->run([] {}));
            }
            onScriptThread([] {});
            const std::size_t now = progress();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
    }
    // Steps the clock tick by tick, settling after each.
    void step(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            tick();
            settle();
        }
    }

    // An executer on the script thread with the script text loaded (or not).
    CMDI::CCmdExecuter* loaded(const std::string& text, bool* good = nullptr)
    {
        CMDI::CCmdExecuter* executer = nullptr;
        bool result = false;
        onScriptThread([&] {
            executer = new CMDI::CCmdExecuter;
            result = executer->loadScriptString(text);
        });
        if (good != nullptr) *good = result;
        return executer;
    }
    // Loads and executes a script (deleted when done), then steps up to the limit until the
    // client has heard its end; the ticks it took.
    int run(const std::string& text, RecordingClient& client, int maxTicks = 200)
    {
        int ticks = 0;
        start(text, client, true, maxTicks, &ticks);
        return ticks;
    }
    // As run, but the executer stays, with its session's variables; the test terminates it.
    CMDI::CCmdExecuter* runKept(const std::string& text, RecordingClient& client, int maxTicks = 200)
    {
        return start(text, client, false, maxTicks, nullptr);
    }
    // Steps up to the limit until the client has heard the end of its script.
    int awaitEnd(RecordingClient& client, int maxTicks = 200)
    {
        int ticks = 0;
        while (client.heard().empty() && ticks < maxTicks) {
            step();
            ++ticks;
        }
        return ticks;
    }
    // A variable of the executer's session; NaN when it does not exist.
    double variable(CMDI::CCmdExecuter* executer, const std::string& name)
    {
        double value = std::nan("");
        onScriptThread([&] {
            if (auto* variables = executer->getSession()->getVariableContext(false)) variables->getVariable(name, value);
        });
        return value;
    }

    testing_support::TraceLineCollector lines;
    OXF::OMThread* thread = nullptr;
    thread_manager_testing::OnThread* runner = nullptr;

private:
    CMDI::CCmdExecuter* start(const std::string& text, RecordingClient& client, bool deleteWhenDone, int maxTicks,
                              int* ticks)
    {
        bool good = false;
        CMDI::CCmdExecuter* executer = loaded(text, &good);
        EXPECT_TRUE(good) << text;
        onScriptThread([&] { executer->execute(&client, deleteWhenDone); });
        settle();
        const int taken = awaitEnd(client, maxTicks);
        if (ticks != nullptr) *ticks = taken;
        return executer;
    }

    // What the tests can see happen: trace lines and the probe's runs.
    std::size_t progress() { return lines.lines().size() + CCmdTSTProbe::runs().size(); }
};

}  // namespace command_testing
