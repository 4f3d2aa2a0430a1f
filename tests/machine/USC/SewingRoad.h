// The sewing road of the running program, as a PC tool drives it: qel --headless on a copy of
// the shipped data (edited first where a test needs it), the road's messages subscribed through
// the message gateway (protocol id 3), emulator items and virtual functions sent there, and
// remote scripts (protocol id 2) for what only a script reads (shaft position, parameters,
// condition items). The gateway does not keep the order between message classes, so a test
// asks for the next message of a class with the fields it wants.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../ShaftScripts.h"
#include "messaging/ShippedQel.h"
#include "support/FileAccessTesting.h"
#include "support/SensorFootTesting.h"

namespace sewing_road {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using shaft_scripts::attribute;
using shaft_scripts::element;
using shaft_scripts::text;

constexpr std::uint8_t kScripts = 2;
constexpr std::uint8_t kGateway = 3;

// The fields of a move of the drive, in the form next() gives them.
inline const std::vector<std::string> kMove = {"WindowName", "SoftStop", "Direction", "Rotations", "Speed"};

// Replaces the first text in a file of the data copy.
inline void replaceIn(const fs::path& file, const std::string& from, const std::string& to)
{
    std::string content = testing_support::readFile(file);
    const std::size_t at = content.find(from);
    ASSERT_NE(at, std::string::npos) << file << ": " << from;
    content.replace(at, from.size(), to);
    testing_support::writeFile(file, content);
}

// Adds the condition item to the front of a condition set of the data copy.
inline void addCondition(const fs::path& data, const std::string& set, const std::string& item)
{
    const fs::path file = data / "CCV_ConditionSets1.xml";
    std::string content = testing_support::readFile(file);
    const std::size_t key = content.find("<Key>" + set + "</Key>");
    ASSERT_NE(key, std::string::npos) << set;
    const std::size_t conditions = content.find("<Conditions>", key);
    ASSERT_NE(conditions, std::string::npos) << set;
    content.insert(conditions + std::string("<Conditions>").size(), "<e>" + item + "</e>");
    testing_support::writeFile(file, content);
}

inline std::string variable(int type, const std::string& value)
{
    return "<VARIANT_TYPE>" + std::to_string(type) + "</VARIANT_TYPE><VARIANT_VALUE>" + value + "</VARIANT_VALUE>";
}

// A script command that announces a boolean parameter.
inline std::string announceBool(const std::string& parameter, bool value)
{
    const std::string none = "<ParamMinValue TYPE=\"VARIANT\"><VARIANT_TYPE>0</VARIANT_TYPE></ParamMinValue>"
                             "<ParamMaxValue TYPE=\"VARIANT\"><VARIANT_TYPE>0</VARIANT_TYPE></ParamMaxValue>";
    return element("CCmdPARParameterChanged", attribute("ParamName", text(parameter)) + "<ParamValue TYPE=\"VARIANT\">" +
                                                  variable(1, value ? "1" : "0") + "</ParamValue>" + none);
}

inline std::string toVariable(const std::string& type, const std::string& point, const std::string& name)
{
    return element(type, attribute("Name", text(point)) + attribute("Variable", text(name)));
}

// The shaft's position, its speed and the position parameter in degrees into variables.
inline std::vector<std::string> readShaft(const std::string& suffix)
{
    return {toVariable("CCmdIOPMachinePositionToVariable", "IO_MachinePosition", "at" + suffix),
            toVariable("CCmdIOPDigitalInputToVariable", "diSpeed2", "speed" + suffix),
            shaft_scripts::parameterToVariable("SRC_PPRINT_POSITION", "degrees" + suffix)};
}

// Whether the position lies in the window [start, stop] of the 144-count ring (wrap-aware).
inline bool inWindow(int position, int start, int stop)
{
    return start <= stop ? position >= start && position <= stop : position >= start || position <= stop;
}

class SewingRoad : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Starts qel with the traces given, on the data copy after the edit; waits until the
    // run control has started (its ready line) and subscribes to the messages of the road.
    void startSewing(const std::string& traces = "USC=4", const std::function<void(const fs::path&)>& edit = {},
                     const std::string& readyLine = "Start USC")
    {
        // Without the sensor foot the machine starts in Sewing, where the sewing run control is made.
        ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
        ASSERT_NO_FATAL_FAILURE(startAsShipped(traces, edit, readyLine));
    }
    // The same on the shipped machine, the sensor foot plugged in.
    void startAsShipped(const std::string& traces, const std::function<void(const fs::path&)>& edit, const std::string& readyLine)
    {
        ASSERT_NO_FATAL_FAILURE(start({"--trace", traces}, [&](const fs::path& data) {
            // A host under load must not stop the safety circuit's monoflop in the middle of a test
            // (but where the test is about the watchdog).
            if (!watchThreads) shaft_scripts::unwatchThreads(data / "ThreadOwnerData.xml");
            if (edit) edit(data);
        }));
        ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
        ASSERT_TRUE(client.awaitAnnounced({kScripts, kGateway}, false, 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput(readyLine, 60s)) << qel->output();
        for (const char* name : {"CMsgUMSMoveToWindow", "CMsgUMSResult", "CMsgUMSDriveState", "CMsgMSSResult", "CMsgUSCState",
                                 "CMsgMSSSet", "CMsgUSSState", "CMsgUSSSet", "CMsgMSSToggleStopPosition"}) {
            ASSERT_EQ(request(std::string("SUBSCRIBE ") + name), "OK");
        }
        // The pedal rests longer than the 500 ms the sensor, started by the run control, wants.
        std::this_thread::sleep_for(1000ms);
    }

    // Whether the threads stay watched as shipped.
    bool watchThreads = false;

    // Sends a gateway request and gives its reply; the messages read meanwhile are kept.
    std::string request(const std::string& message)
    {
        EXPECT_TRUE(client.sendMessage(kGateway, message));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::optional<std::string> reply = read(kGateway, 1s, true);
            if (reply) return *reply;
        }
        return "";
    }
    // Sets an emulator item; true once an item took it.
    bool setItem(const std::string& item, double value)
    {
        const std::string message = "<CMsgPFEChangeItemValue ID=\"0 \" VERSION=\"0 \"><itemId>\"" + item + "\"</itemId><value>" +
                                    std::to_string(value) + "</value></CMsgPFEChangeItemValue>";
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string reply = request(message);
            if (reply.size() >= 2 && reply.compare(reply.size() - 2, 2, " 1") == 0) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // The display's request of a machine function (32/33 the start/stop key pressed and let go).
    bool virtualFunction(int id)
    {
        const std::string reply = request("<CMsgVFMVirtualFunction ID=\"0 \" VERSION=\"0 \"><FunctionId>" + std::to_string(id) +
                                          "</FunctionId></CMsgVFMVirtualFunction>");
        return reply.rfind("OK", 0) == 0;
    }
    // Runs the commands as one remote script; the interpreter's answer ("" when none came).
    std::string run(const std::vector<std::string>& commands, std::chrono::seconds limit = 60s)
    {
        EXPECT_TRUE(client.sendMessage(kScripts, spd_testing::scriptRequest(shaft_scripts::script(commands))));
        return read(kScripts, limit, false).value_or("");
    }
    // The answer of a script sent earlier.
    std::string answer(std::chrono::seconds limit = 60s) { return read(kScripts, limit, false).value_or(""); }
    // A variable of a script's answer.
    static double valueOf(const std::string& answer, const std::string& name)
    {
        return shaft_scripts::variableOf(answer, name).value_or(-1.0);
    }

    // The fields ("Name=value", space-separated; the class name without fields) of the next
    // message of the class that has those values (any, with want empty); the others wait for
    // later calls. "" when none came.
    std::string next(const std::string& name, const std::vector<std::string>& fields, const std::string& want = "",
                     std::chrono::milliseconds limit = 15s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (std::size_t seen = 0;;) {
            for (; seen < m_backlog.size(); ++seen) {
                const std::string line = match(m_backlog[seen], name, fields, want);
                if (line.empty()) continue;
                m_backlog.erase(m_backlog.begin() + static_cast<std::ptrdiff_t>(seen));
                return line;
            }
            if (std::chrono::steady_clock::now() > deadline) return "";
            read(kGateway, 200ms, false);
        }
    }
    // Whether no message of the class with those values comes within the time.
    bool none(const std::string& name, const std::vector<std::string>& fields, const std::string& want,
              std::chrono::milliseconds time)
    {
        return next(name, fields, want, time).empty();
    }
    // Forgets what came so far.
    void drop()
    {
        while (read(kGateway, 100ms, false)) {
        }
        m_backlog.clear();
    }
    // Ends the program: exit code 0 and no Error line but the expected ones.
    void shutDown(const std::vector<std::string>& expectedErrors = {})
    {
        qel->signal(SIGTERM);
        EXPECT_EQ(qel->waitForExit(30s), 0) << qel->output() << qel->errors();
        std::istringstream lines(qel->output());
        for (std::string line; std::getline(lines, line);) {
            if (line.find("/Error/") == std::string::npos && line.find("/FatalError/") == std::string::npos) continue;
            if (line.rfind("ASL/Error/", 0) == 0) continue;  // the absent sensor foot
            if (testing_support::isSecondWindowEntry(line) || testing_support::isMissedDeadline(line)) continue;
            bool expected = false;
            for (const std::string& e : expectedErrors) expected = expected || line.find(e) != std::string::npos;
            EXPECT_TRUE(expected) << line;
        }
    }

    static std::string field(const std::string& message, const std::string& name)
    {
        const std::size_t open = message.find("<" + name + ">");
        const std::size_t close = message.find("</" + name + ">");
        if (open == std::string::npos || close == std::string::npos) return "?";
        std::string value = message.substr(open + name.size() + 2, close - open - name.size() - 2);
        while (!value.empty() && (value.back() == ' ' || value.back() == '"')) value.pop_back();
        while (!value.empty() && value.front() == '"') value.erase(0, 1);
        return value;
    }

private:
    static std::string match(const std::string& message, const std::string& name, const std::vector<std::string>& fields,
                             const std::string& want)
    {
        if (message.rfind("<" + name + " ", 0) != 0) return "";
        std::string line;
        for (const std::string& f : fields) line += (line.empty() ? "" : " ") + f + "=" + field(message, f);
        if (!want.empty() && line != want) return "";
        return fields.empty() ? name : line;
    }
    // Reads until a message of the id comes (for the gateway: a reply, with reply set; other
    // gateway messages go to the backlog), or the limit has passed.
    std::optional<std::string> read(std::uint8_t id, std::chrono::milliseconds limit, bool reply)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            std::optional<std::pair<std::uint8_t, std::string>> message = client.readMessage(std::max(left, 1ms));
            if (!message) break;
            if (message->first == kGateway) {
                const bool isReply = message->second.rfind("OK", 0) == 0 || message->second.rfind("ERROR", 0) == 0;
                if (!isReply) m_backlog.push_back(std::move(message->second));
                if (isReply && id == kGateway && reply) return std::move(message->second);
                if (!isReply && id == kGateway && !reply) return m_backlog.back();
            } else if (message->first == id) {
                return std::move(message->second);
            }
        }
        return std::nullopt;
    }

    std::deque<std::string> m_backlog;
};

}  // namespace sewing_road
