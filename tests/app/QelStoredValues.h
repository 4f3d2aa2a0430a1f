// The running program with values stored in its files, for the tests that damage or cut short
// what it keeps: a PC tool's script sets three values, each kept in other files, and a data
// folder prepared once per build holds them after a clean end.
//
//   SRC_CALIBRATION_SPEED_OFFSET (265) 555: the EEPROM's parameter block and
//       "ParamEEPromBackup.bin" (and the stored set in "UserSettings.oba", which the EEPROM
//       overrides)
//   QEL_AUDIO_SELECT_STITCH_BEEP_TYPE (85) 7: the display's stored set "UIIBeepTypes" in
//       "UserSettings.oba" only
//   QEL_STITCHES_TOTAL_SEWING (475) 4242: both stitch-counter copies in the EEPROM
#pragma once

#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "commands/CommandTesting.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"
#include "support/TemporaryFolder.h"

namespace stored_values {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct StoredValue {
    std::int32_t id;
    const char* name;
    std::int32_t type;  // the variant type: 1 bool, 2 long
    std::int32_t value;
    std::set<std::string> files;  // where it is kept
};

inline const std::vector<StoredValue>& storedValues()
{
    static const std::vector<StoredValue> values = {
        {265, "SRC_CALIBRATION_SPEED_OFFSET", 2, 555, {"EEPROM", "ParamEEPromBackup.bin"}},
        {85, "QEL_AUDIO_SELECT_STITCH_BEEP_TYPE", 2, 7, {"UserSettings.oba"}},
        {475, "QEL_STITCHES_TOTAL_SEWING", 2, 4242, {"EEPROM"}},
    };
    return values;
}

inline std::string variantOf(const char* name, std::int32_t type, std::int32_t value)
{
    using command_testing::attribute;
    return "<" + std::string(name) + " TYPE=\"VARIANT\">" + attribute("VARIANT_TYPE", std::to_string(type)) +
           attribute("VARIANT_VALUE", std::to_string(value)) + "</" + name + ">";
}

// A change request that waits for its announcement (an owner that stores first stored it).
inline std::string changeConfirmed(const char* parameter, std::int32_t type, std::int32_t value)
{
    using namespace command_testing;
    return element("CCmdPARChangeParameterConfirmed", attribute("TimeoutMs", "5000") +
                                                          attribute("ParamName", text(parameter)) +
                                                          variantOf("ParamValue", type, value));
}

inline std::string saveSettings()
{
    return command_testing::element("CCmdMsg", "<Message TYPE=\"CMsgPARSaveParameterSettings\"></Message>");
}

inline bool scriptSucceeded(const std::string& answer)
{
    return answer.find("<Successful>\"onCmdExecuterSuccessful\"</Successful>") != std::string::npos;
}

using spd_testing::parameterRequest;

// qel --headless on a data folder, listening on a port of its own.
class RunningQel {
public:
    RunningQel(const fs::path& data, const fs::path& registry, const std::vector<std::string>& more = {})
        : m_port(spd_testing::freePort())
    {
        EXPECT_TRUE(host::Registry(registry).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", m_port));
        std::vector<std::string> arguments{"--headless", "--data", data.string(), "--registry", registry.string(), "--trace", "SYM=4"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        qel = std::make_unique<testing_support::QelProcess>(arguments, std::map<std::string, std::string>{});
    }

    // Until the program is up or has ended; true when it is up.
    bool waitUntilUp(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (qel->waitForOutput("qel is up", 20ms)) return true;
            if (qel->waitForExit(0ms)) return false;
        }
        return false;
    }
    bool connect()
    {
        return tool.connectWithin(m_port, 20s) && tool.awaitAnnounced({1, 2}, false, 20s);
    }
    // The announced value of the parameter, as the answer "4 <id> <value>" gives it.
    std::optional<std::string> valueOf(std::int32_t id)
    {
        if (!tool.sendMessage(1, parameterRequest(1, id, 0))) return std::nullopt;
        return spd_testing::announcedValue(tool, id);
    }
    std::string runScript(const std::vector<std::string>& commands)
    {
        std::string body;
        for (const std::string& c : commands) body += c;
        const std::string script = "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"" +
                                   std::to_string(commands.size()) + "\">" + body + "</Commands></CCmdComposite></OBJECT>";
        if (!tool.sendMessage(2, spd_testing::scriptRequest(script))) return "";
        return tool.readMessageOf(2, 30s).value_or("");
    }
    // SIGTERM; the exit code within the limit.
    std::optional<int> end(std::chrono::milliseconds limit = 30s)
    {
        tool.close();
        qel->signal(SIGTERM);
        return qel->waitForExit(limit);
    }

    std::unique_ptr<testing_support::QelProcess> qel;
    spd_testing::SpdClient tool;

private:
    std::uint16_t m_port;
};

// The shipped data after a run that stored the values and ended cleanly, with an autorun file
// that changes nothing on the card; made once per test program, in the temporary folder of the
// first call (so first called before a test's own temporary folder is made).
// Makes the prepared data in the folder: the shipped data with the values stored by a clean run.
inline void prepareData(const fs::path& data, const fs::path& registry)
{
    fs::copy(QEL_SHIPPED_DATA_DIR, data, fs::copy_options::recursive);
    testing_support::writeFile(data / "PC_CARD" / "AppData" / "autorun.xml",
                               "<OBJECT><autorunner ID=\"1\" VERSION=\"0\">\r\n<MainMode>\"\"</MainMode>\r\n<SubMode>\"\"</SubMode>\r\n"
                               "<Script>\"\"</Script>\r\n</autorunner></OBJECT>\r\n");
    RunningQel run(data, registry);
    EXPECT_TRUE(run.waitUntilUp(60s)) << run.qel->output();
    EXPECT_TRUE(run.connect()) << run.qel->output();
    std::vector<std::string> commands;
    for (const StoredValue& v : storedValues()) commands.push_back(changeConfirmed(v.name, v.type, v.value));
    commands.push_back(saveSettings());
    const std::string answer = run.runScript(commands);
    EXPECT_TRUE(scriptSucceeded(answer)) << answer << run.qel->output();
    // The save is done once both copies of the EEPROM parameters and the beep types are there.
    for (int i = 0; i < 200; ++i) {
        const std::string archive = testing_support::readFile(data / "UserSettings.oba");
        if (fs::exists(data / "ParamEEPromBackup.bin") && archive.find("UIIBeepTypes") != std::string::npos) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(run.end(30s), 0) << run.qel->output() << run.qel->errors();
}

// The prepared data, made once for every test program of this build that asks for it: in the
// build folder, named after what it depends on (the program, the shipped data and the values),
// made under a lock by the first program that asks and read by the others. Tests copy it.
inline const fs::path& preparedData()
{
    static fs::path data;
    if (!data.empty()) return data;
    const fs::path binary = QEL_BINARY;
    const fs::path shipped = QEL_SHIPPED_DATA_DIR;
    std::string key = std::to_string(fs::last_write_time(binary).time_since_epoch().count());
    key += "|" + std::to_string(fs::last_write_time(shipped).time_since_epoch().count());
    for (const StoredValue& v : storedValues()) key += "|" + changeConfirmed(v.name, v.type, v.value);
    const fs::path cache = binary.parent_path() / "test-cache";
    const fs::path made = cache / ("prepared-" + std::to_string(std::hash<std::string>()(key)));
    fs::create_directories(cache);
    const int lock = ::open((cache / "prepared.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_GE(lock, 0) << cache;
    EXPECT_EQ(::flock(lock, LOCK_EX), 0);
    if (!fs::exists(made / "data")) {
        // Older preparations go; the new one appears whole or not at all.
        for (const auto& entry : fs::directory_iterator(cache)) {
            if (entry.is_directory() && entry.path().filename().string().rfind("prepared-", 0) == 0) fs::remove_all(entry.path());
        }
        const fs::path making = cache / ("making-" + std::to_string(::getpid()));
        fs::remove_all(making);
        fs::create_directories(making);
        prepareData(making / "data", making / "registry");
        if (!::testing::Test::HasFailure()) fs::rename(making, made);
        fs::remove_all(making);
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    data = made / "data";
    return data;
}

}  // namespace stored_values
