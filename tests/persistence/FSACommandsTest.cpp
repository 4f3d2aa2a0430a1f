// The file and EEPROM script commands in scripts run by the executer.
#include "commands/CommandTesting.h"

#include <algorithm>

#include "persistence/SDD/CEepromDevice.h"
#include "persistence/SDD/CEepromLayout.h"
#include "persistence/SDDI/IEepromDevice.h"

using namespace command_testing;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Builds a command element with one child per pair. A name may carry attributes, and the closing
// tag is cut at the first blank: "Data SIZE=\"5\"" opens as <Data SIZE="5"> and closes as </Data>.
// Without a blank the whole name is used. Values go in unchanged, so string values have to come
// through text().
std::string fsa(const std::string& type, std::initializer_list<std::pair<const char*, std::string>> attributes)
{
    std::string body;
    for (const auto& [name, value] : attributes) {
        const std::string open = name;
        body += "<" + open + ">" + value + "</" + open.substr(0, open.find(' ')) + ">";
    }
    return element(type, body);
}

// Adds an EEPROM device to the command fixture. The tests look at its contents both through the
// device and in the file EEPROM of the data root.
class FSACommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice);
    }
    void TearDown() override
    {
        // The device goes before the base fixture is taken down, the reverse of SetUp.
        SDDI::IEepromDevice::deleteInstance();
        CommandTest::TearDown();
    }
    // Runs the script to its end and gives the first thing the client heard: 'S' for success, 'F'
    // for failure, or '-' when it heard nothing, which matches neither expectation.
    char outcome(const std::string& script)
    {
        RecordingClient client;
        run(script, client);
        return client.heard().empty() ? '-' : client.heard()[0];
    }
    SDDI::IEepromDevice& eeprom() { return *SDDI::IEepromDevice::getInstance(); }
    // A read that is refused fails the test and gives 0, so a 0 counts only when no failure was
    // reported.
    std::int32_t field(std::int32_t index)
    {
        std::int32_t value = 0;
        EXPECT_TRUE(eeprom().read(index, value));
        return value;
    }
    // The same for the service data, which is addressed by offset instead of by field index.
    std::int32_t fixed(std::int32_t offset)
    {
        std::int32_t value = 0;
        EXPECT_TRUE(eeprom().readFixedData(offset, value));
        return value;
    }
};

}  // namespace

TEST_F(FSACommandsTest, AScriptMakesFoldersWritesFilesAndKeepsTheEepromImage)
{
    // The script text itself holds doubled backslashes, hence four in the literal. The file is
    // then found at PC_CARD/Backup/eeprom.bin under the root.
    const std::string saved = "PC_CARD\\\\Backup\\\\eeprom.bin";
    // The commands depend on their order: the folder is made before the file in it, the word is
    // written before it is read, and the image is saved last so that it contains the word. One
    // folder command makes both Logs and Deep, and the path on drive V: ends up under the data
    // root.
    ASSERT_EQ(outcome(script({
                  fsa("CCmdFSADirectoryMake", {{"Path", text("PC_CARD/Logs/Deep")}}),
                  fsa("CCmdFSAWriteFile", {{"FileName", text("V:\\\\PC_CARD\\\\Logs\\\\Deep\\\\bytes.bin")},
                                           {"Data SIZE=\"5\"", "0 1 127 254 255 "}}),
                  fsa("CCmdFSAEepromWriteFixedData", {{"Offset", "8"}, {"Value", "-123456"}}),
                  fsa("CCmdFSAEepromReadFixedData", {{"Offset", "8"}, {"VariableName", text("word")}}),
                  element("CCmdTSTProbe", "<Value ALIAS=\"word\">0</Value>"),
                  fsa("CCmdFSADirectoryMake", {{"Path", text("PC_CARD/Backup")}}),
                  fsa("CCmdFSAEEpromBackupSave", {{"FileName", text(saved)}}),
              })),
              'S');
    EXPECT_TRUE(std::filesystem::is_directory(root / "PC_CARD/Logs/Deep"));
    // The length is given because the expected bytes start with a zero, at which a plain literal
    // would end. The decimal values 0 1 127 254 255 are 00 01 7F FE FF.
    EXPECT_EQ(readFile(root / "PC_CARD/Logs/Deep/bytes.bin"), std::string("\x00\x01\x7F\xFE\xFF", 5));
    // The probe's own value is 0, so -123456 can come only through the variable "word" that the
    // read command filled.
    EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{-123456});
    const std::string image = readFile(root / "PC_CARD/Backup/eeprom.bin");
    ASSERT_EQ(image.size(), SDD::EepromLayout::kImageSize);
    EXPECT_EQ(image, readFile(root / "EEPROM"));

    // Changed, then restored byte for byte.
    ASSERT_TRUE(eeprom().write(2, 99));
    ASSERT_TRUE(eeprom().writeFixedData(8, 7));
    // Shows that the two writes reached the file; without it the comparison after the restore
    // would prove nothing.
    ASSERT_NE(readFile(root / "EEPROM"), image);
    ASSERT_EQ(outcome(script({fsa("CCmdFSAEEpromBackupRestore", {{"FileName", text(saved)}})})), 'S');
    EXPECT_EQ(readFile(root / "EEPROM"), image);

    // Formatting resets the fields and keeps the service data unless told otherwise.
    ASSERT_TRUE(eeprom().write(2, 99));
    ASSERT_EQ(outcome(script({fsa("CCmdFSAFormatEeprom", {})})), 'S');
    // Field 2 held 99 just before, so 35 comes from the formatting.
    EXPECT_EQ(field(2), 35);
    EXPECT_EQ(field(14), -1);
    // The word came back with the restored image and outlives a format that does not mention
    // KeepServiceData.
    EXPECT_EQ(fixed(8), -123456);
    ASSERT_EQ(outcome(script({fsa("CCmdFSAFormatEeprom", {{"KeepServiceData", "0"}})})), 'S');
    // With KeepServiceData 0 the word is reset too and reads as -1.
    EXPECT_EQ(fixed(8), -1);
    EXPECT_EQ(field(3), 85);
}

TEST_F(FSACommandsTest, BadPathsDataAndImagesFailTheCommandAndChangeNothing)
{
    writeFile(root / "short.bin", std::string(100, 'x'));
    // Has the right size, so it gets past a check of the length and must be refused for its
    // contents.
    std::string noLayout(SDD::EepromLayout::kImageSize, '\0');
    writeFile(root / "blank.bin", noLayout);
    // Gives field 2 a value other than the 35 that formatting sets, so a reset by one of the
    // failing commands would show in the comparison with the image at the end.
    ASSERT_TRUE(eeprom().write(2, 42));
    const std::string image = readFile(root / "EEPROM");
    const struct {
        const char* what;
        std::string command;
    } cases[] = {
        {"a byte above 255", fsa("CCmdFSAWriteFile", {{"FileName", text("big.bin")}, {"Data SIZE=\"2\"", "1 256 "}})},
        {"a path out of the root", fsa("CCmdFSAWriteFile", {{"FileName", text("../out.bin")}, {"Data SIZE=\"1\"", "1 "}})},
        {"another drive", fsa("CCmdFSADirectoryMake", {{"Path", text("C:\\\\out")}})},
        {"an absolute path", fsa("CCmdFSAEEpromBackupSave", {{"FileName", text("/tmp/out.bin")}})},
        {"a short image", fsa("CCmdFSAEEpromBackupRestore", {{"FileName", text("short.bin")}})},
        {"an image without layout", fsa("CCmdFSAEEpromBackupRestore", {{"FileName", text("blank.bin")}})},
        {"a missing image", fsa("CCmdFSAEEpromBackupRestore", {{"FileName", text("missing.bin")}})},
        {"past the service data", fsa("CCmdFSAEepromReadFixedData", {{"Offset", "1597"}, {"VariableName", text("w")}})},
        {"before the service data", fsa("CCmdFSAEepromWriteFixedData", {{"Offset", "-4"}, {"Value", "1"}})},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the trace line expected below must come from this command and
        // not from an earlier one.
        lines.clear();
        EXPECT_EQ(outcome(script({c.command})), 'F') << c.what;
        EXPECT_FALSE(lines.texts("CMDI").empty()) << c.what;
    }
    // The first value, 1, was valid, yet no file with just that byte may be left behind.
    EXPECT_FALSE(std::filesystem::exists(root / "big.bin"));
    // This is where "../out.bin" would have landed, one level above the data root.
    EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "out.bin"));
    EXPECT_EQ(readFile(root / "EEPROM"), image);

    SDDI::IEepromDevice::deleteInstance();
    // With no EEPROM device installed the command has to report failure as well.
    EXPECT_EQ(outcome(script({fsa("CCmdFSAFormatEeprom", {})})), 'F');
    // Puts a device back, since TearDown deletes the instance.
    SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice);
}

// A store that fails when the file is put in place, as on a full disk: the file may take
// no byte (the bytes fit the file's buffer, so only the commit writes them).
TEST_F(FSACommandsTest, AStoreThatFailsWhenTheFileIsPutInPlaceFailsTheCommand)
{
    // Done while files can still be written, so that the backup case has an image to save.
    ASSERT_TRUE(eeprom().write(2, 42));
    const struct {
        const char* what;
        std::string command;
    } cases[] = {
        {"one byte", fsa("CCmdFSAWriteFile", {{"FileName", text("one.bin")}, {"Data SIZE=\"1\"", "7 "}})},
        {"200 bytes", fsa("CCmdFSAWriteFile", {{"FileName", text("more.bin")}, {"Data SIZE=\"200\"", [] {
                               // Builds 200 values as text, "65 65 65 ...", to match the SIZE of
                               // 200.
                               std::string values;
                               for (int i = 0; i < 200; ++i) values += "65 ";
                               return values;
                           }()}})},
        {"the EEPROM image", fsa("CCmdFSAEEpromBackupSave", {{"FileName", text("image.bin")}})},
    };
    for (const auto& c : cases) {
        lines.clear();
        char heard = '-';
        {
            // Lives just for the run of the script, so the checks and the next case work with
            // normal files again. That is why the result is kept in a variable outside this block.
            const testing_support::NoRoomForFiles full;
            heard = outcome(script({c.command}));
        }
        EXPECT_EQ(heard, 'F') << c.what;
        const std::vector<std::string> traced = lines.texts("CMDI");
        // Other lines may be traced on the channel too, so one line with this text is enough.
        EXPECT_TRUE(std::any_of(traced.begin(), traced.end(), [](const std::string& line) {
            return line.find("the file could not be written") != std::string::npos;
        })) << c.what;
    }
    // A failed store must leave no file under the final name, not even an empty one.
    for (const char* name : {"one.bin", "more.bin", "image.bin"}) EXPECT_FALSE(std::filesystem::exists(root / name));
}
