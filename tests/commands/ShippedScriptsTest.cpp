// The script archives shipped in the data folder: every script loads with the command classes
// that exist, except those that wait for classes still to come, and the test scripts succeed.
#include "support/BuildPaths.h"
#include "CommandTesting.h"

#include <filesystem>
#include <map>

#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/SDD/CEepromDevice.h"

using namespace command_testing;

class ShippedScriptsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The device is put in place before a test runs scripts, and TearDown deletes it before
        // the base fixture is taken down.
        SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice);
        for (const auto& entry : std::filesystem::directory_iterator(QEL_SHIPPED_DATA_DIR)) {
            // The display's resource archives ("ui_...") hold no scripts.
            if (entry.path().extension() == ".zip" && !entry.path().filename().string().starts_with("ui_")) {
                archives.push_back(entry.path().filename().string());
                // The tests work on copies under the test's own root, so whatever a script writes
                // there leaves the shipped data untouched.
                std::filesystem::copy_file(entry.path(), root / entry.path().filename());
            }
        }
        // A directory iterator gives its entries in no particular order; sorting makes the
        // comparison with the fixed list of names possible.
        std::sort(archives.begin(), archives.end());
    }
    void TearDown() override
    {
        SDDI::IEepromDevice::deleteInstance();
        CommandTest::TearDown();
    }
    // Returns each script as "archive|entry", the form in which loadScript() takes a script inside
    // an archive. An archive that cannot be opened gives no names, which then shows in the total
    // of scripts.
    std::vector<std::string> members(const std::string& archive)
    {
        std::vector<std::string> names;
        MMU::CRcPtr<SERI::IFileContainer> container = SERI::IFileContainer::CFactory::getInstance().getContainer(archive);
        if (container.isNull()) return names;
        MMU::CRcPtr<FSAI::IFileEnumerator> entries = container->enumerateEntries("*.xml");
        while (entries->moveNext()) names.push_back(archive + "|" + entries->getEntry().getName());
        return names;
    }

    std::vector<std::string> archives;
};

TEST_F(ShippedScriptsTest, EveryShippedScriptLoadsOrWaitsForTheClassesNamedHere)
{
    // An archive added to or missing from the data folder fails here, so this list has to change
    // together with the folder.
    EXPECT_EQ(archives, (std::vector<std::string>{"lmvscripts.zip", "scripts.zip", "servicescripts.zip", "servicescriptsstandard.zip",
                                                  "startupscripts.zip", "testscripts.zip"}));
    // The script and the first class it names that no package registers yet.
    const std::map<std::string, std::string> waiting = {};
    std::size_t scripts = 0;
    for (const std::string& archive : archives) {
        for (const std::string& path : members(archive)) {
            SCOPED_TRACE(path);
            ++scripts;
            // The lines of the previous script must go, because the check below takes the first
            // "CMDI" line as the one this script caused.
            lines.clear();
            bool good = false;
            CMDI::CCmdExecuter* executer = nullptr;
            // The executer is both made and loaded on the script thread, and the call returns
            // before the result is read here.
            onScriptThread([&] {
                executer = new CMDI::CCmdExecuter;
                good = executer->loadScript(path);
            });
            // A script listed as waiting must fail to load, and for the class named in its entry.
            // With the map empty, each script has to load; once a class exists, its entry must go
            // or the test fails.
            const auto wait = waiting.find(path);
            if (wait == waiting.end()) {
                EXPECT_TRUE(good);
            } else {
                EXPECT_FALSE(good);
                const std::vector<std::string> cmdi = lines.texts("CMDI");
                ASSERT_FALSE(cmdi.empty());
                EXPECT_EQ(cmdi.front(), "CMDI::ICmdFactory: no class creator registered for class: " + wait->second);
            }
            // Each executer is ended and given time to settle before the next one is made, so the
            // scripts do not overlap.
            executer->terminate();
            settle();
        }
    }
    // The total guards against archives that open but yield fewer scripts than expected, which the
    // loop alone would pass over.
    EXPECT_EQ(scripts, 46u);
}

TEST_F(ShippedScriptsTest, TheTestScriptsSucceed)
{
    for (const std::string& path : members("testscripts.zip")) {
        SCOPED_TRACE(path);
        CMDI::CCmdExecuter* executer = nullptr;
        onScriptThread([&] {
            executer = new CMDI::CCmdExecuter;
            ASSERT_TRUE(executer->loadScript(path));
        });
        RecordingClient client;
        onScriptThread([&] { executer->execute(&client, true); });
        settle();
        // Steps the tick until the client hears of the end, at most 200 times, so a script that
        // hangs fails the test instead of blocking it.
        for (int ticks = 0; ticks < 200 && client.heard().empty(); ++ticks) step();
        EXPECT_EQ(client.heard(), "S");
    }
    // Compared only after the last script, so the backup has to match the EEPROM's final content
    // byte for byte.
    EXPECT_EQ(testing_support::readFile(root / "PC_CARD/Backup/EEPROMBackup.bin"), testing_support::readFile(root / "EEPROM"));
}
