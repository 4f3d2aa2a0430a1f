// The running program: every example session of the PC-tool guide, and its way from the sewing
// screen to setup and service and back, replayed as the page prints them against
// qel --headless on a fresh copy of the shipped data. The page is read as it is: a request is
// sent byte for byte and each answer is compared with the next message of its id, where ".."
// in the page stands for any byte and "..." for any run of bytes.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "messaging/ShippedQel.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kAnyByte = -1;
constexpr int kAnyRun = -2;

struct Packet {
    bool toQel = false;
    std::vector<int> bytes;
    // Sent again until the answer after it has come.
    bool again = false;
    std::string line;
};

std::vector<std::string> guideLines()
{
    std::ifstream guide(fs::path(QEL_SOURCE_DIR) / "docs/serial-protocol.md");
    std::vector<std::string> lines;
    for (std::string line; std::getline(guide, line);) lines.push_back(line);
    return lines;
}

// The lines of the example in the section: the whole section when its heading says so, else
// from its "Example session" on to the next heading.
std::vector<std::string> exampleLines(const std::string& section)
{
    std::vector<std::string> out;
    bool inSection = false;
    bool inExample = false;
    for (const std::string& line : guideLines()) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == section;
            inExample = inSection && line.rfind("## Example session", 0) == 0;
        } else if (line.rfind("### ", 0) == 0) {
            inExample = inSection && line.rfind("### Example session", 0) == 0;
        } else if (inSection && line.rfind("**Example session**", 0) == 0) {
            inExample = true;
        }
        if (inExample) out.push_back(line);
    }
    return out;
}

// The byte tokens of the words, or none when a word is no byte token.
std::optional<std::vector<int>> byteTokens(std::istringstream& words)
{
    std::vector<int> bytes;
    for (std::string word; words >> word;) {
        if (word == "..") {
            bytes.push_back(kAnyByte);
        } else if (word == "...") {
            bytes.push_back(kAnyRun);
        } else if (word.size() == 2 && word.find_first_not_of("0123456789ABCDEF") == std::string::npos) {
            bytes.push_back(std::stoi(word, nullptr, 16));
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

// The packets of an example: a line that starts with an arrow, and the lines of bytes that
// continue it; its descriptions follow.
std::vector<Packet> packetsOf(const std::vector<std::string>& lines)
{
    std::vector<Packet> packets;
    bool continued = false;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "→" || first == "←") {
            Packet& packet = packets.emplace_back();
            packet.toQel = first == "→";
            packet.line = line;
            const std::optional<std::vector<int>> bytes = byteTokens(words);
            // A line that does not read stays without bytes and fails the replay.
            if (bytes) packet.bytes = *bytes;
            continued = bytes.has_value();
            continue;
        }
        if (continued && !first.empty()) {
            std::istringstream again(line);
            if (const std::optional<std::vector<int>> bytes = byteTokens(again)) {
                packets.back().bytes.insert(packets.back().bytes.end(), bytes->begin(), bytes->end());
                continue;
            }
        }
        continued = false;
        if (!packets.empty() && packets.back().toQel && line.find("sent again until the answer below") != std::string::npos) {
            packets.back().again = true;
        }
    }
    return packets;
}

bool matches(const std::vector<int>& pattern, std::size_t p, const std::string& bytes, std::size_t b)
{
    if (p == pattern.size()) return b == bytes.size();
    if (pattern[p] == kAnyRun) {
        for (std::size_t from = b; from <= bytes.size(); ++from) {
            if (matches(pattern, p + 1, bytes, from)) return true;
        }
        return false;
    }
    if (b == bytes.size()) return false;
    if (pattern[p] != kAnyByte && pattern[p] != static_cast<unsigned char>(bytes[b])) return false;
    return matches(pattern, p + 1, bytes, b + 1);
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char cell[4];
    for (unsigned char c : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", c);
        out += cell;
    }
    return out;
}

// A message as the page prints it: one packet of its id with END.
std::string asPacket(std::uint8_t id, const std::string& message)
{
    std::string out{'\xA5', static_cast<char>(id), '\x01', static_cast<char>(message.size() & 0xFF),
                    static_cast<char>((message.size() >> 8) & 0xFF)};
    return out + message;
}

// What the example needs before its first byte.
enum class Before { Connected, MainIds };

struct Example {
    const char* name;
    const char* section;
    Before before;
    std::vector<int> ids;
};

const Example kExamples[] = {
    {"Gateway", "## Example session: Main context (message gateway)", Before::Connected, {}},
    {"Monitor", "## Example session: Monitor context (trace monitor)", Before::Connected, {}},
    {"Parameters", "## The parameter controller (id 1)", Before::MainIds, {1}},
    {"Scripts", "## Remote scripts (ids 2 and 22)", Before::MainIds, {2, 22}},
    {"DataExchange", "## PC data exchange (id 4)", Before::MainIds, {4}},
    {"Display", "## The display snapshot (id 85, inside the tunnel)", Before::Connected, {}},
};

void PrintTo(const Example& example, std::ostream* out)
{
    *out << example.name;
}

class QelGuideExamplesTest : public testing::TestWithParam<Example> {
protected:
    void TearDown() override
    {
        if (!qel.qel) return;
        qel.client.close();
        qel.qel->signal(SIGTERM);
        EXPECT_EQ(qel.qel->waitForExit(30s), 0) << qel.qel->output() << qel.qel->errors();
    }

    // The next message of the packet's id, as a packet: Main, or the Monitor packet inside an
    // id-89 packet.
    std::optional<std::string> answerFor(std::vector<int>& pattern)
    {
        if (pattern.size() < 5) return std::nullopt;
        bool monitor = pattern[1] >= 80 && pattern[1] <= 88;
        if (pattern[1] == 89) {
            pattern.erase(pattern.begin(), pattern.begin() + 5);
            monitor = true;
        }
        if (pattern.size() < 5 || pattern[1] < 0) return std::nullopt;
        const auto id = static_cast<std::uint8_t>(pattern[1]);
        const std::optional<std::string> message = monitor ? qel.client.readMonitorMessageOf(id, 20s) : qel.client.readMessageOf(id, 20s);
        if (!message) return std::nullopt;
        return asPacket(id, *message);
    }

    spd_testing::ShippedQel qel;
};

TEST_P(QelGuideExamplesTest, TheExampleSessionRunsAsPrinted)
{
    const Example& example = GetParam();
    const std::vector<Packet> packets = packetsOf(exampleLines(example.section));
    ASSERT_GE(packets.size(), 2u) << example.section;
    ASSERT_NO_FATAL_FAILURE(qel.start());
    // The examples begin with a tool that connects once the machine has entered its first mode.
    ASSERT_TRUE(qel.qel->waitForOutput("MAIN/Info/Default> mode ", 60s)) << qel.qel->output();
    ASSERT_NO_FATAL_FAILURE(qel.reconnect());
    if (example.before == Before::MainIds) {
        ASSERT_TRUE(qel.client.awaitAnnounced(example.ids)) << qel.qel->output();
    }

    for (std::size_t i = 0; i < packets.size(); ++i) {
        const Packet& packet = packets[i];
        SCOPED_TRACE(packet.line);
        ASSERT_FALSE(packet.bytes.empty()) << "no bytes on the line";
        if (!packet.toQel) {
            std::vector<int> pattern = packet.bytes;
            const std::optional<std::string> answer = answerFor(pattern);
            ASSERT_TRUE(answer.has_value()) << qel.qel->output();
            EXPECT_TRUE(matches(pattern, 0, *answer, 0)) << hex(*answer);
            continue;
        }
        std::string bytes;
        for (int b : packet.bytes) {
            ASSERT_GE(b, 0) << "a request holds no wildcard";
            bytes += static_cast<char>(b);
        }
        if (!packet.again) {
            ASSERT_TRUE(qel.client.sendRaw(bytes));
            continue;
        }
        ASSERT_LT(i + 1, packets.size());
        ASSERT_FALSE(packets[i + 1].toQel);
        std::vector<int> pattern = packets[i + 1].bytes;
        bool answered = false;
        for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
            ASSERT_TRUE(qel.client.sendRaw(bytes));
            const std::optional<std::string> answer = answerFor(pattern);
            ASSERT_TRUE(answer.has_value()) << qel.qel->output();
            answered = matches(pattern, 0, *answer, 0);
            if (!answered) std::this_thread::sleep_for(50ms);
        }
        EXPECT_TRUE(answered);
        ++i;
    }
}

INSTANTIATE_TEST_SUITE_P(Guide, QelGuideExamplesTest, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& info) { return std::string(info.param.name); });

// One row of the guide's way between the screens: a click at a point or function 46 pressed
// once, and the modes the machine then enters.
struct Step {
    std::string line;
    std::optional<std::pair<int, int>> click;
    std::vector<std::pair<int, int>> modes;
};

std::vector<Step> waySteps()
{
    std::vector<Step> steps;
    bool inTable = false;
    const std::regex point("^\\((\\d+), (\\d+)\\)$");
    const std::regex mode("`(\\d+) (\\d+)`");
    for (const std::string& line : guideLines()) {
        if (line.rfind("#", 0) == 0) inTable = line == "### From the sewing screen to setup and service and back";
        if (!inTable || line.rfind("| ", 0) != 0 || line.rfind("| touch or key", 0) == 0) continue;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(std::regex_replace(cell, std::regex("^ +| +$"), ""));
        Step& step = steps.emplace_back();
        step.line = line;
        std::smatch at;
        if (std::regex_match(cells.at(0), at, point)) {
            step.click = std::make_pair(std::stoi(at[1]), std::stoi(at[2]));
        } else {
            EXPECT_EQ(cells.at(0), "function 46 once") << line;
        }
        const std::string& result = cells.at(2);
        for (std::sregex_iterator m(result.begin(), result.end(), mode), end; m != end; ++m) {
            step.modes.emplace_back(std::stoi((*m)[1]), std::stoi((*m)[2]));
        }
    }
    return steps;
}

// The way from the sewing screen to setup, service and back, as the guide's table prints it:
// each touch through the snapshot service, each function through the message gateway, and
// the modes the machine reports after it.
TEST(QelGuideWayTest, TheTouchesAndKeysOfTheTableLeadThroughSetupAndServiceBackToSewing)
{
    const std::vector<Step> steps = waySteps();
    ASSERT_GE(steps.size(), 8u);
    spd_testing::ShippedQel qel;
    ASSERT_NO_FATAL_FAILURE(qel.start());
    ASSERT_TRUE(qel.qel->waitForOutput("MAIN/Info/Default> mode StitchRegulator::StitchRegulatorKMTSewing", 60s)) << qel.qel->output();
    ASSERT_NO_FATAL_FAILURE(qel.reconnect());
    spd_testing::SpdClient& tool = qel.client;
    ASSERT_TRUE(tool.awaitAnnounced({3}));
    ASSERT_TRUE(tool.awaitAnnounced({85}, true));
    ASSERT_TRUE(tool.sendMessage(3, "SUBSCRIBE CMsgMACSystemModeChanged"));
    ASSERT_EQ(tool.readMessageOf(3), "OK");
    // As a person would, the first key waits for the sewing screen to stand: on a slow host
    // the screen takes no key before it is shown.
    ASSERT_TRUE(qel_display::settles(tool)) << qel.qel->output();

    const std::regex reported("<RunMode>(\\d+) </RunMode>\\s*<SubMode>(\\d+) </SubMode>");
    std::pair<int, int> current{6, 6};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        if (step.click) {
            std::string click(16, '\0');
            const std::int32_t fields[4] = {1, 1, step.click->first, step.click->second};
            std::memcpy(click.data(), fields, sizeof fields);
            ASSERT_TRUE(tool.sendMonitorMessage(85, click));
            ASSERT_EQ(tool.readMonitorMessageOf(85), std::string(4, '\0'));
        } else {
            ASSERT_TRUE(tool.sendMessage(3, "<CMsgVFMVirtualFunction ID=\"0 \" VERSION=\"0 \"><FunctionId>46</FunctionId></CMsgVFMVirtualFunction>"));
        }
        // The modes entered, until those of the row have come and nothing more for 1.5 s
        // (the pages slide and fade in meanwhile).
        std::vector<std::pair<int, int>> entered;
        auto quietUntil = Clock::now() + 1500ms;
        const auto deadline = Clock::now() + 20s;
        while (Clock::now() < deadline && (entered.size() < step.modes.size() || Clock::now() < quietUntil)) {
            const std::optional<std::string> text = tool.readMessageOf(3, 100ms);
            std::smatch at;
            if (!text || !std::regex_search(*text, at, reported)) continue;
            const std::pair<int, int> mode{std::stoi(at[1]), std::stoi(at[2])};
            if (mode == current) continue;
            entered.push_back(current = mode);
            quietUntil = Clock::now() + 1500ms;
        }
        ASSERT_EQ(entered, step.modes) << qel.qel->output();
    }
    EXPECT_EQ(current, std::make_pair(6, 6));
    qel.client.close();
    qel.qel->signal(SIGTERM);
    EXPECT_EQ(qel.qel->waitForExit(30s), 0) << qel.qel->errors();
}

// The ids of the parameters in a shipped parameter set's file, each once.
std::set<int> idsInFile(const fs::path& file)
{
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<int> ids;
    const std::regex id("<ID>\\s*(\\d+)\\s*</ID>");
    for (std::sregex_iterator at(text.begin(), text.end(), id), end; at != end; ++at) ids.insert(std::stoi((*at)[1]));
    return ids;
}

// The guide's table of public sets names every set file of the shipped data with the ids it
// holds, so that a tool knows which parameters are taken.
TEST(QelGuidePublicSetsTest, TheTableNamesEveryShippedSetWithItsIds)
{
    std::map<std::string, std::set<int>> listed;
    bool inTable = false;
    for (const std::string& line : guideLines()) {
        if (line.rfind("#", 0) == 0) inTable = line == "### Whose parameters these are";
        if (!inTable || line.rfind("| \"", 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
        ASSERT_EQ(cells.size(), 4u) << line;
        std::set<int>& ids = listed[std::regex_replace(cells[1], std::regex("\\s"), "")];
        std::istringstream numbers(std::regex_replace(cells[3], std::regex(","), " "));
        for (int id; numbers >> id;) ids.insert(id);
    }
    std::map<std::string, std::set<int>> shipped;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QEL_SOURCE_DIR) / "data")) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("<ParameterSet") != std::string::npos) shipped[entry.path().filename().string()] = idsInFile(entry.path());
    }
    EXPECT_EQ(listed, shipped);
}

}  // namespace
