// The running program killed 30 times at random moments while a PC tool's scripts store the
// stitch counter (a change of QEL_STITCHES_TOTAL_SEWING is stored before it is announced) and
// save parameter sets: an EEPROM parameter (SRC_CALIBRATION_SPEED_OFFSET, in the EEPROM block
// and its backup) and one kept in "UserSettings.oba" only (QEL_LOWER_BOBBIN_THREAD_MAX). Each
// value rises with every script. After each kill both counter copies of the EEPROM pass their
// check and the archive reads whole; after each restart no value is older than the last one
// confirmed. A save is confirmed once the set has announced the next change, which its thread
// takes after the save.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "QelStoredValues.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/PLA/CObjectArchive.h"
#include "persistence/SDD/CEepromLayout.h"
#include "support/FileAccessTesting.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
namespace layout = SDD::EepromLayout;
using namespace std::chrono_literals;
using stored_values::RunningQel;

constexpr int kKills = 30;

struct RisingValue {
    std::int32_t id;
    const char* name;
    std::int32_t base;
    bool confirmedByItsOwnAnswer;  // stored before it is announced (else by the next script)
};

const RisingValue kRising[] = {
    {475, "QEL_STITCHES_TOTAL_SEWING", 5000, true},
    {265, "SRC_CALIBRATION_SPEED_OFFSET", 1000, false},
    {648, "QEL_LOWER_BOBBIN_THREAD_MAX", 100, false},
};

std::uint32_t wordAt(const std::string& image, std::size_t at)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t(static_cast<unsigned char>(image[at + i])) << (8 * i);
    return bits;
}

// Whether both counter copies of the image match their checks.
bool bothCounterCopiesHold(const std::string& image)
{
    if (image.size() != layout::kImageSize) return false;
    return wordAt(image, layout::kPrimaryCrc) == FSAI::crcOfBytes(image.substr(layout::kPrimaryCounter, layout::kCounterSize)) &&
           wordAt(image, layout::kBackupCrc) == FSAI::crcOfBytes(image.substr(layout::kBackupCounter, layout::kCounterSize));
}

class QelKillDuringStoresTest : public testing::Test {
protected:
    static void SetUpTestSuite() { stored_values::preparedData(); }
    void SetUp() override { fs::copy(stored_values::preparedData(), data, fs::copy_options::recursive); }

    testing_support::TemporaryFolder folder{"qel-kills"};
    fs::path data = folder.path() / "data";
    fs::path registry = folder.path() / "registry";
};

}  // namespace

TEST_F(QelKillDuringStoresTest, AfterEveryKillBothCounterCopiesHoldAndNoConfirmedValueIsLost)
{
    std::mt19937 random(83);
    std::uniform_int_distribution<int> moment(0, 400);
    std::int32_t step = 0;       // the step of the last script sent
    std::int32_t confirmed[3] = {-1, -1, -1};
    for (int kill = 0; kill <= kKills; ++kill) {
        SCOPED_TRACE("after kill " + std::to_string(kill));
        RunningQel run(data, registry);
        ASSERT_TRUE(run.waitUntilUp(20s)) << run.qel->output();
        ASSERT_TRUE(run.connect()) << run.qel->output();
        // The start repaired nothing: no kill left a copy failing its check.
        EXPECT_EQ(run.qel->output().find("fails its check"), std::string::npos) << run.qel->output();
        for (std::size_t i = 0; i < std::size(kRising); ++i) {
            const std::optional<std::string> value = run.valueOf(kRising[i].id);
            ASSERT_TRUE(value) << kRising[i].name;
            if (confirmed[i] >= 0) {
                EXPECT_GE(std::stoi(*value), kRising[i].base + confirmed[i]) << kRising[i].name;
            }
            EXPECT_LE(std::stoi(*value), kRising[i].base + step) << kRising[i].name;
        }
        if (kill == kKills) {
            EXPECT_EQ(run.end(), 0) << run.qel->output();
            break;
        }
        // The scripts run until the kill, which comes at a random moment of them.
        std::atomic<bool> killed{false};
        const int wait = moment(random);
        std::thread killer([&run, &killed, wait] {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            run.qel->signal(SIGKILL);
            killed = true;
        });
        bool answeredHere = false;
        while (!killed) {
            const std::int32_t next = step + 1;
            std::vector<std::string> commands;
            for (const RisingValue& v : kRising) commands.push_back(stored_values::changeConfirmed(v.name, 2, v.base + next));
            commands.push_back(stored_values::saveSettings());
            step = next;
            const std::string answer = run.runScript(commands);
            if (!stored_values::scriptSucceeded(answer)) break;
            // Its changes are announced: the counter is stored, and so are the saves of the step
            // before when this program took that step.
            confirmed[0] = step;
            if (answeredHere) confirmed[1] = confirmed[2] = step - 1;
            answeredHere = true;
        }
        killer.join();
        run.qel->waitForExit(20s);
        // Whole after the kill, before any start could mend a thing.
        EXPECT_TRUE(bothCounterCopiesHold(testing_support::readFile(data / "EEPROM")));
        std::map<PLA::CObjectArchive::CKey, PLA::CObjectArchive::CRecord> records;
        PLA::CObjectArchive::CDamage damage;
        EXPECT_TRUE(PLA::CObjectArchive::parse(testing_support::readFile(data / "UserSettings.oba"), records, damage));
    }
    std::cout << step << " scripts in " << kKills << " runs\n";
    EXPECT_GT(step, kKills);
}
