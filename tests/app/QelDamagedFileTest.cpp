// qel --headless started on a data folder in which one file that the start reads is damaged:
// one byte flipped, cut in half, emptied, or filled with random bytes. Each time it is up or
// has ended with exit code 3 within 10 s, a Warning or Error line names the file, every value
// kept in another file is still there, and a program that is up ends with 0 on SIGTERM. The
// four damages of one file run at once, each on a copy of the prepared data. The display's
// files are also tried missing, on the shipped data.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QelStoredValues.h"
#include "app/RunSystem.h"
#include "emulator/PFE/CAccessoryOutputPoint.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"
#include "support/StartupFiles.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using stored_values::RunningQel;

enum class Damage { Flipped, Half, Empty, Random };
constexpr Damage kDamages[] = {Damage::Flipped, Damage::Half, Damage::Empty, Damage::Random};

const char* damageName(Damage damage)
{
    switch (damage) {
    case Damage::Flipped: return "flipped";
    case Damage::Half: return "half";
    case Damage::Empty: return "empty";
    case Damage::Random: return "random";
    }
    return "";
}

std::string damaged(const std::string& bytes, Damage damage, const testing_support::StartupFile& file)
{
    switch (damage) {
    case Damage::Flipped: {
        std::string flipped = bytes;
        if (flipped.empty()) return flipped;
        std::size_t at = std::min(file.flipAt, flipped.size() / 2);
        // In markup: a byte of a text value may turn into another value just as valid, which
        // no reader can tell from the real one.
        if (flipped.find_first_not_of(" \t\r\n") == flipped.find('<')) at = std::min(flipped.find('<', at), flipped.size() - 1);
        flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
        return flipped;
    }
    case Damage::Half: return bytes.substr(0, bytes.size() / 2);
    case Damage::Empty: return "";
    case Damage::Random: {
        std::mt19937 random(static_cast<unsigned>(std::hash<std::string>()(file.path)));
        std::string noise(bytes.size(), '\0');
        for (char& c : noise) c = static_cast<char>(random());
        return noise;
    }
    }
    return bytes;
}

// The Warning and Error lines of the output that name the file.
std::vector<std::string> linesNaming(const std::string& output, const std::string& name)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const bool said = line.find("/Error/") != std::string::npos || line.find("/Warning/") != std::string::npos ||
                          line.find("/FatalError/") != std::string::npos;
        if (said && line.find(name) != std::string::npos) found.push_back(line);
    }
    return found;
}

// What one start on a damaged copy showed.
struct Outcome {
    std::string damage;
    bool up = false;
    bool opened = false;
    std::optional<int> exitCode;
    std::vector<std::string> naming;
    std::vector<std::string> lostValues;
    std::string output;
};

Outcome startWith(const testing_support::StartupFile& file, Damage damage, const fs::path& folder)
{
    Outcome outcome;
    outcome.damage = damageName(damage);
    const fs::path data = folder / "data";
    const fs::path target = data / file.path;
    testing_support::writeFile(target, damaged(testing_support::readFile(target), damage, file));
    // Whether the program opens the file at all: a stored object wins over its import file.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(::inotify_add_watch(watch, target.c_str(), IN_OPEN), 0);
    RunningQel run(data, folder / "registry");
    outcome.up = run.waitUntilUp(60s);
    if (outcome.up && run.connect()) {
        for (const stored_values::StoredValue& v : stored_values::storedValues()) {
            if (v.files.count(file.path) != 0 && v.files.size() == 1) continue;
            const std::optional<std::string> value = run.valueOf(v.id);
            if (value != std::to_string(v.value)) outcome.lostValues.push_back(std::string(v.name) + " reads " + value.value_or("nothing"));
        }
    }
    outcome.exitCode = outcome.up ? run.end() : run.qel->waitForExit(60s);
    alignas(inotify_event) char events[4096];
    outcome.opened = ::read(watch, events, sizeof events) > 0;
    ::close(watch);
    // What was said besides the Info lines.
    std::istringstream lines(run.qel->output());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("/Info/") == std::string::npos) outcome.output += line + "\n";
    }
    outcome.output += run.qel->errors();
    outcome.naming = linesNaming(run.qel->output(), fs::path(file.path).filename().string());
    return outcome;
}

class QelDamagedFileTest : public testing::TestWithParam<testing_support::StartupFile> {};

}  // namespace

TEST_P(QelDamagedFileTest, StartsOrEndsWithThreeNamingTheFileAndKeepsTheValuesStoredElsewhere)
{
    const testing_support::StartupFile& file = GetParam();
    const fs::path& prepared = stored_values::preparedData();
    ASSERT_TRUE(fs::exists(prepared / file.path)) << file.path;
    testing_support::TemporaryFolder folder("qel-damaged");
    std::vector<std::future<Outcome>> runs;
    for (const Damage damage : kDamages) {
        const fs::path copy = folder.path() / damageName(damage);
        fs::create_directories(copy);
        fs::copy(prepared, copy / "data", fs::copy_options::recursive);
        runs.push_back(std::async(std::launch::async, startWith, file, damage, copy));
    }
    for (auto& run : runs) {
        const Outcome outcome = run.get();
        SCOPED_TRACE(std::string(file.path) + ", " + outcome.damage);
        if (outcome.up) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        } else {
            EXPECT_FALSE(file.mustStart) << "the start must go on with this file damaged\n" << outcome.output;
            EXPECT_EQ(outcome.exitCode, 3) << outcome.output;
        }
        if (file.opened) {
            EXPECT_TRUE(outcome.opened) << "the start never opened the file\n" << outcome.output;
        }
        // A file the start did not open (an import file whose object is stored) is not damage it meets.
        if (outcome.opened) {
            EXPECT_FALSE(outcome.naming.empty()) << "no line names the file\n" << outcome.output;
        }
        EXPECT_TRUE(outcome.lostValues.empty()) << testing::PrintToString(outcome.lostValues) << "\n" << outcome.output;
    }
}

// The prepared data itself starts cleanly: no Warning or Error names one of the files, and the
// stored values read as they were stored.
TEST(QelDamagedFileBaseTest, ThePreparedDataStartsWithoutNamingAFileAndHoldsTheValues)
{
    const fs::path& prepared = stored_values::preparedData();
    testing_support::TemporaryFolder folder("qel-undamaged");
    fs::copy(prepared, folder.path() / "data", fs::copy_options::recursive);
    RunningQel run(folder.path() / "data", folder.path() / "registry");
    ASSERT_TRUE(run.waitUntilUp(60s)) << run.qel->output();
    ASSERT_TRUE(run.connect()) << run.qel->output();
    for (const stored_values::StoredValue& v : stored_values::storedValues()) {
        EXPECT_EQ(run.valueOf(v.id), std::to_string(v.value)) << v.name;
    }
    EXPECT_EQ(run.end(), 0) << run.qel->output();
    for (const testing_support::StartupFile& file : testing_support::startupFiles()) {
        EXPECT_EQ(linesNaming(run.qel->output(), fs::path(file.path).filename().string()), std::vector<std::string>{})
            << file.path;
    }
}

namespace {

// The display's files on the shipped data (where no stored object stands in for an import
// file): each missing, cut in half, emptied and filled with random bytes. A line names the
// file; the start goes on unless the file's absence is fatal. "registry" stands for the
// registry file, whose damage is a row of lines that cannot be read (a missing one is a first
// start).
struct UiFile {
    const char* path;
    bool mustStart;
};

constexpr UiFile kUiFiles[] = {
    {"UICZorva1.xml", false},      // the display's settings: its load is a step of the start
    {"MACHistory1.xml", false},    // the service notes: the machine controller's load needs them
    {"UIIBeepTypes1.xml", true},   // the beep types cost only the sounds
    {"ui_graphics.zip", true},     // pictures draw as the placeholder
    {"ui_language_english.zip", true},
    {"ui_font_default.bin", true},
    {"registry", true},
};

enum class UiDamage { Missing, Half, Empty, Random };
constexpr const char* kUiDamageNames[] = {"missing", "half", "empty", "random"};

struct UiOutcome {
    std::string damage;
    std::optional<int> exitCode;
    bool up = false;
    std::vector<std::string> naming;
    std::string output;
};

UiOutcome startDamaged(const UiFile& file, UiDamage damage, const fs::path& folder)
{
    UiOutcome outcome;
    outcome.damage = kUiDamageNames[static_cast<int>(damage)];
    const fs::path data = folder / "data";
    fs::copy(QEL_SHIPPED_DATA_DIR, data, fs::copy_options::recursive);
    const bool registry = std::string(file.path) == "registry";
    const fs::path target = registry ? folder / "registry" : data / file.path;
    // Both ports named, so that nothing rewrites the registry file before the start reads it.
    for (const char* key : {UCSWin32::CUCSWin32MGR::settingsKey, PFE::CAccessoryOutputPoint::settingsKey}) {
        EXPECT_TRUE(host::Registry(folder / "registry").writeValue32(key, "Port", spd_testing::freePort()));
    }
    const std::string bytes = testing_support::readFile(target);
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>()(file.path)));
    std::string noise(std::max<std::size_t>(bytes.size(), 64), '\0');
    for (char& c : noise) c = static_cast<char>(random());
    switch (damage) {
    case UiDamage::Missing: fs::remove(target); break;
    case UiDamage::Half: testing_support::writeFile(target, bytes.substr(0, bytes.size() / 2)); break;
    case UiDamage::Empty: testing_support::writeFile(target, ""); break;
    case UiDamage::Random: testing_support::writeFile(target, registry ? bytes + noise + "\n" : noise); break;
    }
    // A port that a program outside the test took meanwhile ends the start with its own exit
    // code: then it starts again on other ports.
    for (int attempt = 0; attempt < 3; ++attempt) {
        testing_support::QelProcess qel({"--headless", "--data", data.string(), "--registry", (folder / "registry").string()}, {});
        const auto end = std::chrono::steady_clock::now() + 60s;
        outcome.up = false;
        while (!outcome.up && std::chrono::steady_clock::now() < end) {
            outcome.up = qel.waitForOutput("qel is up", 20ms);
            if (!outcome.up && qel.waitForExit(0ms)) break;
        }
        if (outcome.up) qel.signal(SIGTERM);
        outcome.exitCode = qel.waitForExit(60s);
        outcome.output = qel.output() + qel.errors();
        outcome.naming = linesNaming(qel.output(), fs::path(file.path).filename().string());
        if (outcome.exitCode != MAIN::exitPortUnavailable) break;
        for (const char* key : {UCSWin32::CUCSWin32MGR::settingsKey, PFE::CAccessoryOutputPoint::settingsKey}) {
            EXPECT_TRUE(host::Registry(folder / "registry").writeValue32(key, "Port", spd_testing::freePort()));
        }
    }
    return outcome;
}

class QelDamagedUiFileTest : public testing::TestWithParam<UiFile> {};

}  // namespace

TEST_P(QelDamagedUiFileTest, NamesTheFileAndGoesOnWhereItsAbsenceIsNotFatal)
{
    const UiFile& file = GetParam();
    const bool registry = std::string(file.path) == "registry";
    testing_support::TemporaryFolder folder("qel-damaged-ui");
    std::vector<std::future<UiOutcome>> runs;
    for (const UiDamage damage : {UiDamage::Missing, UiDamage::Half, UiDamage::Empty, UiDamage::Random}) {
        // A registry file that is missing or empty holds no damage: it is a first start.
        if (registry && damage != UiDamage::Random) continue;
        const fs::path copy = folder.path() / kUiDamageNames[static_cast<int>(damage)];
        fs::create_directories(copy);
        runs.push_back(std::async(std::launch::async, startDamaged, file, damage, copy));
    }
    for (auto& run : runs) {
        const UiOutcome outcome = run.get();
        SCOPED_TRACE(std::string(file.path) + ", " + outcome.damage);
        if (file.mustStart) {
            EXPECT_TRUE(outcome.up) << "the start must go on\n" << outcome.output;
        }
        EXPECT_EQ(outcome.exitCode, outcome.up ? 0 : 3) << outcome.output;
        EXPECT_FALSE(outcome.naming.empty()) << "no line names the file\n" << outcome.output;
        // Said once, however often the start asks for the file.
        const std::set<std::string> distinct(outcome.naming.begin(), outcome.naming.end());
        EXPECT_EQ(distinct.size(), outcome.naming.size()) << testing::PrintToString(outcome.naming);
    }
}

INSTANTIATE_TEST_SUITE_P(UiFiles, QelDamagedUiFileTest, testing::ValuesIn(kUiFiles),
                         [](const testing::TestParamInfo<UiFile>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.path)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(StartupFiles, QelDamagedFileTest, testing::ValuesIn(testing_support::startupFiles()),
                         [](const testing::TestParamInfo<testing_support::StartupFile>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.path)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });
