// The running program on stored data that is damaged in the ways that cost more than the
// damaged part, or went unsaid: a set's record in "UserSettings.oba", its class name, a start
// without stored records, the expression namespace, the backup of the EEPROM parameters, a
// condition name, and the archive read for every request.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "QelStoredValues.h"
#include "persistence/PLA/CObjectArchive.h"
#include "support/FileAccessTesting.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using stored_values::RunningQel;

std::string le32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
    return found;
}

class QelStoredDataTest : public testing::Test {
protected:
    // Before any folder of a test is the process's temporary folder.
    static void SetUpTestSuite() { stored_values::preparedData(); }
    void SetUp() override { fs::copy(stored_values::preparedData(), data, fs::copy_options::recursive); }

    // Starts on the data, checks the values (all but the skipped ones) and ends with 0.
    std::string runAndCheck(const std::set<std::int32_t>& skipped = {}, const std::vector<std::string>& more = {})
    {
        RunningQel run(data, folder.path() / "registry", more);
        EXPECT_TRUE(run.waitUntilUp(10s)) << run.qel->output();
        EXPECT_TRUE(run.connect()) << run.qel->output();
        for (const stored_values::StoredValue& v : stored_values::storedValues()) {
            if (skipped.count(v.id) == 0) {
                EXPECT_EQ(run.valueOf(v.id), std::to_string(v.value)) << v.name;
            }
        }
        EXPECT_EQ(run.end(), 0) << run.qel->output() << run.qel->errors();
        return run.qel->output();
    }
    std::string archive() { return testing_support::readFile(data / "UserSettings.oba"); }
    // Where the record of the key begins and how long it is, in the file as it is now.
    std::pair<std::size_t, std::size_t> recordOf(const std::string& className, std::uint16_t id)
    {
        std::map<PLA::CObjectArchive::CKey, PLA::CObjectArchive::CRecord> records;
        PLA::CObjectArchive::CDamage damage;
        EXPECT_TRUE(PLA::CObjectArchive::parse(archive(), records, damage));
        const auto found = records.find({className, id});
        if (found == records.end()) return {0, 0};
        return {found->second.at, 2 + className.size() + 2 + 4 + 4 + 4 + found->second.body.size()};
    }
    // The id of the stored ParameterSet whose body holds the bytes.
    std::uint16_t parameterSetHolding(const std::string& bytes)
    {
        std::map<PLA::CObjectArchive::CKey, PLA::CObjectArchive::CRecord> records;
        PLA::CObjectArchive::CDamage damage;
        PLA::CObjectArchive::parse(archive(), records, damage);
        for (const auto& [key, record] : records) {
            if (key.first == "ParameterSet" && record.body.find(bytes) != std::string::npos) return key.second;
        }
        return 0;
    }

    testing_support::TemporaryFolder folder{"qel-stored"};
    fs::path data = folder.path() / "data";
};

}  // namespace

// One damaged ParameterSet record (a flipped byte, or the file cut inside it) costs its set
// only: the set comes from its import file and the EEPROM, the file is named with the byte,
// and the machine starts.
TEST_F(QelStoredDataTest, ADamagedParameterSetRecordCostsOnlyItsSet)
{
    // The definition of the speed calibration: the default 55000 and the maximum 100000 of 265.
    const std::uint16_t set = parameterSetHolding(le32(55000));
    ASSERT_NE(set, 0);
    const auto [at, length] = recordOf("ParameterSet", set);
    ASSERT_GT(length, 0u);
    const std::string stored = archive();
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut inside the record" : "a byte of its body flipped");
        std::string bytes = stored;
        if (cut) {
            bytes.resize(at + length / 2);
        } else {
            bytes[at + length - 3] = static_cast<char>(bytes[at + length - 3] ^ 0x40);
        }
        testing_support::writeFile(data / "UserSettings.oba", bytes);
        // Records are sorted by class name: the beep types' set comes after the cut and is lost
        // with it.
        const std::string out = runAndCheck(cut ? std::set<std::int32_t>{85} : std::set<std::int32_t>{});
        const std::string where = cut ? "CObjectArchive: UserSettings.oba is damaged at byte " + std::to_string(at)
                                      : "CObjectArchive: UserSettings.oba: the record of class ParameterSet, object id " +
                                            std::to_string(set) + " fails its check and is not used (the record at byte " +
                                            std::to_string(at) + ")";
        EXPECT_NE(out.find("PLA/Error/Default> " + where), std::string::npos) << out;
        // Cut, the set's packer after the cut is gone as well.
        if (!cut) {
            EXPECT_NE(out.find("PLA/Error/Default> CStorageSession: UserSettings.oba: the stored SRC_CALIBRATION_SPEED 1 does "
                               "not read; its import file SRC_CALIBRATION_SPEED1.xml is used"),
                      std::string::npos)
                << out;
        }
        EXPECT_TRUE(fs::exists(data / "UserSettings.oba.damaged"));
        testing_support::writeFile(data / "UserSettings.oba", stored);
        fs::remove(data / "UserSettings.oba.damaged");
    }
}

// The class name and id in a record's header lie outside its checksum: a flipped byte there
// is named with the record's byte, and costs that record only.
TEST_F(QelStoredDataTest, AFlippedByteInARecordsClassNameIsNamed)
{
    const auto [at, length] = recordOf("UIIBeepTypes", 1);
    ASSERT_GT(length, 0u);
    std::string bytes = archive();
    bytes[at + 3] = static_cast<char>(bytes[at + 3] ^ 0x01);  // "UIIBeepTypes" becomes "UHIBeepTypes"
    testing_support::writeFile(data / "UserSettings.oba", bytes);
    const std::string out = runAndCheck({85});
    EXPECT_NE(out.find("PLA/Error/Default> CStorageHandler: UserSettings.oba: the record at byte " + std::to_string(at) +
                       " is of the class UHIBeepTypes, object id 1, which ClassCatalog.oba does not hold; nobody reads it"),
              std::string::npos)
        << out;
}

// Without a stored record of its set the EEPROM's values still win over the import file's
// defaults, at this start and the next.
TEST_F(QelStoredDataTest, WithoutAStoredSetTheEepromValuesWinOverTheImportFile)
{
    for (const char* archiveBytes : {"missing", ""}) {
        SCOPED_TRACE(archiveBytes);
        if (std::string(archiveBytes) == "missing") {
            fs::remove(data / "UserSettings.oba");
        } else {
            testing_support::writeFile(data / "UserSettings.oba", archiveBytes);
        }
        runAndCheck({85});
        runAndCheck({85});
    }
}

// A damaged namespace file: the emulator runs on the built-in namespace, which is the
// shipped one, so the machine runs whole (the same expressions and points).
TEST_F(QelStoredDataTest, ADamagedNamespaceFileLeavesTheMachineWholeOnTheBuiltInNamespace)
{
    const std::string whole = runAndCheck({}, {"--trace", "PFE=4"});
    const std::regex loaded("PFE/Info/Default> (.*): ([0-9]+ expressions loaded, [0-9]+ I/O points registered)");
    std::smatch shipped;
    ASSERT_TRUE(std::regex_search(whole, shipped, loaded)) << whole;
    const std::string counts = shipped[2];
    for (const std::string& bytes : {std::string(), testing_support::readFile(data / "ExpressionNamespace1.xml").substr(0, 5000),
                                     testing_support::randomBytes(4000, 7)}) {
        testing_support::writeFile(data / "ExpressionNamespace1.xml", bytes);
        const std::string out = runAndCheck({}, {"--trace", "PFE=4"});
        EXPECT_NE(out.find("PFE/Info/Default> the built-in namespace: " + counts), std::string::npos) << out;
        EXPECT_NE(out.find("ExpressionNamespace1.xml: the expression namespace is refused; the emulator runs on the built-in "
                           "namespace"),
                  std::string::npos)
            << out;
    }
}

// A damaged backup of the EEPROM parameters is named and written anew from the EEPROM.
TEST_F(QelStoredDataTest, ADamagedBackupOfTheEepromParametersIsNamedAndWrittenAnew)
{
    const std::string backup = testing_support::readFile(data / "ParamEEPromBackup.bin");
    ASSERT_FALSE(backup.empty());
    const struct {
        std::string bytes;
        const char* said;
    } cases[] = {
        {backup.substr(0, backup.size() / 2), "PARI/Error/In> CParameterEEPromArchive: ParamEEPromBackup.bin is damaged; it "
                                              "is written anew from the EEPROM"},
        {"", "PARI/Error/In> CParameterEEPromArchive: ParamEEPromBackup.bin is damaged; it is written anew from the EEPROM"},
        {backup.substr(0, backup.size() - 1) + static_cast<char>(backup.back() ^ 0x01),
         "PARI/Warning/In> CParameterEEPromArchive: ParamEEPromBackup.bin does not match the parameter block of the EEPROM; "
         "it is written anew from the EEPROM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        testing_support::writeFile(data / "ParamEEPromBackup.bin", c.bytes);
        const std::string out = runAndCheck();
        EXPECT_EQ(countOf(out, c.said), 1u) << out;
        EXPECT_TRUE(testing_support::readFile(data / "ParamEEPromBackup.bin") == backup);
    }
}

// A flipped byte in a condition's name ends the start naming the file, not only the condition.
TEST_F(QelStoredDataTest, AFlippedByteInAConditionNameNamesTheFile)
{
    std::string bytes = testing_support::readFile(data / "CCV_ConditionSets1.xml");
    const std::size_t at = bytes.find("<e>MainDriveUnblocked</e>");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 6] = static_cast<char>(bytes[at + 6] ^ 0xFF);
    testing_support::writeFile(data / "CCV_ConditionSets1.xml", bytes);
    RunningQel run(data, folder.path() / "registry");
    EXPECT_EQ(run.qel->waitForExit(10s), 3) << run.qel->output();
    EXPECT_NE(run.qel->output().find("CCV/Error/Default> CCV_ConditionSets read from CCV_ConditionSets1.xml names conditions "
                                     "that are no items"),
              std::string::npos)
        << run.qel->output();
}

// The archive is read for every request of the start: its damage is said once.
TEST_F(QelStoredDataTest, AnEmptyArchiveIsSaidOnce)
{
    testing_support::writeFile(data / "UserSettings.oba", "");
    const std::string out = runAndCheck({85});
    EXPECT_EQ(countOf(out, "CObjectArchive: UserSettings.oba is empty: no stored object is used"), 1u) << out;
}
