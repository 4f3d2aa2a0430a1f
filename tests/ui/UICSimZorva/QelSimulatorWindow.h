// The running program with the simulator window, driven as a PC tool would: pointer input at
// coordinates of the 978 x 900 surface (CMsgPDCPointingStateChanged through the message
// gateway), dumps of the whole surface through the simulator's test probe
// (QEL_SIMULATOR_PROBE=1 and CMsgSimProbeDump), the change requests and key states the window
// sends as the probe's spy traces them, and emulator items set the way the operating-items
// window sets them (CMsgPFEChangeItemValue).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "messaging/ShippedQel.h"
#include "platform/peg/PegPngConvert.h"
#include "support/GoldenImage.h"

namespace sim_testing {

using namespace std::chrono_literals;

// One picture of the whole surface.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<COLORVAL> pixels;

    COLORVAL at(int x, int y) const { return pixels[std::size_t(y) * width + x] & PegRGBMask; }
};

struct ItemRequest {
    std::string item;
    double value;
};

class QelSimulatorWindow : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // The probe's lines need the simulator's Info traces; more channels may be named
    // ("SYM=4").
    void startSimulator(const std::string& traces = "", const std::function<void(const std::filesystem::path&)>& edit = {})
    {
        ::setenv("QEL_SIMULATOR_PROBE", "1", 1);
        start({"--trace", traces.empty() ? "UICSim=4" : "UICSim=4," + traces}, edit);
        ::unsetenv("QEL_SIMULATOR_PROBE");
        ASSERT_TRUE(client.awaitAnnounced({3}));
        ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
    }

    // Sends one request on the gateway and reads its reply.
    bool request(const std::string& text)
    {
        if (!client.sendMessage(3, text)) return false;
        const std::optional<std::string> reply = client.readMessageOf(3, 20s);
        return reply && reply->rfind("OK", 0) == 0;
    }
    bool send(const std::string& className, const std::string& fields)
    {
        return request("<" + className + " ID=\"0 \" VERSION=\"0 \">" + fields + "</" + className + ">");
    }
    bool pointer(int action, int x, int y)
    {
        return send("CMsgPDCPointingStateChanged", "<Action>" + std::to_string(action) + "</Action><Button>1</Button><PositionX>" +
                                                       std::to_string(x) + "</PositionX><PositionY>" + std::to_string(y) +
                                                       "</PositionY>");
    }
    bool click(int x, int y) { return pointer(1, x, y) && pointer(0, x, y); }
    // Sets an item as the operating-items window does.
    bool setItem(const std::string& item, double value)
    {
        return send("CMsgPFEChangeItemValue", "<itemId>\"" + item + "\"</itemId><value>" + std::to_string(value) + "</value>");
    }

    // The program's trace lines that came after the last call (or the start) and within the
    // time from now.
    std::vector<std::string> collect(std::chrono::milliseconds within)
    {
        std::this_thread::sleep_for(within);
        const std::string output = qel->output();
        std::vector<std::string> lines;
        std::size_t at = m_mark;
        for (std::size_t end = output.find('\n', at); end != std::string::npos; end = output.find('\n', at)) {
            lines.push_back(output.substr(at, end - at));
            at = end + 1;
        }
        m_mark = at;
        return lines;
    }
    // The change requests among the lines (but those of the item left out: the bobbin
    // winder's, say, which come by themselves).
    static std::vector<ItemRequest> requests(const std::vector<std::string>& lines, const std::string& leftOut = "")
    {
        static const std::regex pattern(R"re(Simulator request (\S+) (\S+))re");
        std::vector<ItemRequest> out;
        for (const std::string& line : lines) {
            std::smatch match;
            if (std::regex_search(line, match, pattern) && match[1] != leftOut) out.push_back({match[1], std::stod(match[2])});
        }
        return out;
    }
    // The key states (code, pressed) among the lines.
    static std::vector<std::pair<int, bool>> keys(const std::vector<std::string>& lines)
    {
        static const std::regex pattern(R"re(Simulator key (\d+) ([01]))re");
        std::vector<std::pair<int, bool>> out;
        for (const std::string& line : lines) {
            std::smatch match;
            if (std::regex_search(line, match, pattern)) out.push_back({std::stoi(match[1]), match[2] == "1"});
        }
        return out;
    }

    // A dump of the surface as it stands now.
    std::optional<Surface> dump()
    {
        const int number = m_dumps++;
        if (!send("CMsgSimProbeDump", "<Number>" + std::to_string(number) + "</Number>")) return std::nullopt;
        const std::filesystem::path file = folder.root / "SimulatorDumps" / ("surface-" + std::to_string(number) + ".png");
        const std::string line = "Surface dump written: SimulatorDumps\\surface-" + std::to_string(number) + ".png";
        if (!qel->waitForOutput(line, 20s)) return std::nullopt;
        PegPngConvert converter;
        PegBitmap* bitmap = testing_support::decodeWith(testing_support::readBytes(file), converter);
        if (bitmap == nullptr) return std::nullopt;
        Surface surface;
        surface.width = bitmap->wWidth;
        surface.height = bitmap->wHeight;
        surface.pixels.assign(bitmap->Pixels32(), bitmap->Pixels32() + std::size_t(surface.width) * surface.height);
        return surface;
    }
    // The first dump within the time for which the check holds.
    template <class Check>
    std::optional<Surface> dumpWhen(Check check, std::chrono::seconds within = 20s)
    {
        const auto until = std::chrono::steady_clock::now() + within;
        std::optional<Surface> last;
        while (std::chrono::steady_clock::now() < until) {
            last = dump();
            if (last && check(*last)) return last;
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    void endProgram()
    {
        qel->signal(SIGTERM);
        EXPECT_EQ(qel->waitForExit(30s), 0) << qel->output() << qel->errors();
    }

private:
    std::size_t m_mark = 0;
    int m_dumps = 0;
};

}  // namespace sim_testing
