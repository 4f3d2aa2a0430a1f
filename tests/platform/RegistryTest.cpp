/*
 * Checks the registry that keeps its keys and typed values in a text file. Tests write through one
 * host::Registry and then compare the file's text or read it back through a second object on the
 * same path, so that the result comes from the file and not from memory. Where damaged text
 * matters, the file is written by hand before the registry is constructed. Each test works in its
 * own temporary folder, so none sees the keys of another.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "Software\\Halvorn\\Qel\\PFGWin32";

std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The members depend on their order: folder refers into temporary, and file is built from folder.
// The subfolder config is not created here, so the registry has to make it when it first writes.
class RegistryTest : public ::testing::Test {
protected:
    testing_support::TemporaryFolder temporary{"qel-reg"};
    const fs::path& folder = temporary.path();
    fs::path file = folder / "config" / "registry";
};

TEST_F(RegistryTest, AKeyIsCreatedWithItsFileAndValuesAreMissingUntilWritten)
{
    host::Registry registry(file);
    EXPECT_FALSE(registry.hasKey(kKey));
    ASSERT_TRUE(registry.createKey(kKey));
    // Creating the key is enough to write the file, before it has any value.
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(registry.hasKey(kKey));
    EXPECT_FALSE(registry.readValue32(kKey, "DisplayItems").has_value());
    ASSERT_TRUE(registry.writeValue32(kKey, "DisplayItems", 0));
    // A stored 0 is a value, unlike the missing one above, which gives an empty optional.
    EXPECT_EQ(registry.readValue32(kKey, "DisplayItems"), 0u);
    EXPECT_EQ(contentsOf(file), "[Software\\Halvorn\\Qel\\PFGWin32]\n\"DisplayItems\"=dword:00000000\n");
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndRoundTripThroughTheFile)
{
    {
        host::Registry registry(file);
        ASSERT_TRUE(registry.writeValue32(kKey, "Left", 0xFFFFFFFFu));
        // The quotes, the backslash and the line break would each break up a quoted value on one
        // line, so they have to be escaped in the file and restored on reading.
        ASSERT_TRUE(registry.writeString(kKey, "Title", "a \"quoted\" \\ text\nwith two lines"));
        ASSERT_TRUE(registry.writeValue32("Software\\Halvorn\\Qel\\PFE", "Top", 12));
        ASSERT_TRUE(registry.writeValue32(kKey, "Left", 7));  // replaces
    }
    host::Registry reread(file);
    // The second write to the name replaced the first, 0xFFFFFFFF.
    EXPECT_EQ(reread.readValue32(kKey, "Left"), 7u);
    EXPECT_EQ(reread.readString(kKey, "Title"), "a \"quoted\" \\ text\nwith two lines");
    EXPECT_EQ(reread.readValue32("Software\\Halvorn\\Qel\\PFE", "Top"), 12u);
    // A value of the other type is not read.
    EXPECT_FALSE(reread.readString(kKey, "Left").has_value());
    EXPECT_FALSE(reread.readValue32(kKey, "Title").has_value());
}

TEST_F(RegistryTest, RowsOfBytesRoundTripInTheExportForm)
{
    // Includes zeros and values from 0x80 up, which would suffer from string handling or from
    // signed characters.
    const std::vector<std::uint8_t> bytes = {0x00, 0x01, 0x7f, 0x80, 0xff, 0x00, 0xf0, 0x3f};
    {
        host::Registry registry(file);
        ASSERT_TRUE(registry.writeBinary(kKey, "Value", bytes));
        ASSERT_TRUE(registry.writeBinary(kKey, "Empty", {}));
    }
    EXPECT_EQ(contentsOf(file), "[Software\\Halvorn\\Qel\\PFGWin32]\n\"Value\"=hex:00,01,7f,80,ff,00,f0,3f\n\"Empty\"=hex:\n");
    host::Registry reread(file);
    EXPECT_EQ(reread.readBinary(kKey, "Value"), bytes);
    // An empty row is present with no bytes, while a missing name gives an empty optional.
    EXPECT_EQ(reread.readBinary(kKey, "Empty"), std::vector<std::uint8_t>{});
    EXPECT_FALSE(reread.readValue32(kKey, "Value").has_value());
    EXPECT_FALSE(reread.readBinary(kKey, "Missing").has_value());
}

TEST_F(RegistryTest, RowsOfBytesThatAreNotPairsOfHexDigitsAreSkipped)
{
    fs::create_directories(file.parent_path());
    // A has a single digit, B ends in a comma, C has a character that is no hex digit, and D has
    // nothing between two commas. E is well formed and shows that capital digits are read too.
    std::ofstream(file, std::ios::binary) << "[" << kKey << "]\n\"A\"=hex:0,01\n\"B\"=hex:01,\n\"C\"=hex:0g\n"
                                          << "\"D\"=hex:01,,02\n\"E\"=hex:ab,CD\n";
    host::Registry registry(file);
    for (const char* name : {"A", "B", "C", "D"}) EXPECT_FALSE(registry.readBinary(kKey, name).has_value()) << name;
    EXPECT_EQ(registry.readBinary(kKey, "E"), (std::vector<std::uint8_t>{0xab, 0xcd}));
}

TEST_F(RegistryTest, KeysAndValueNamesMatchIgnoringCase)
{
    host::Registry registry(file);
    ASSERT_TRUE(registry.writeValue32(kKey, "DisplayItems", 1));
    EXPECT_EQ(registry.readValue32("software\\HALVORN\\qel\\pfgwin32", "displayitems"), 1u);
    ASSERT_TRUE(registry.writeValue32("SOFTWARE\\Halvorn\\Qel\\PFGWin32", "DISPLAYITEMS", 2));
    EXPECT_EQ(registry.readValue32(kKey, "DisplayItems"), 2u);
    const std::string text = contentsOf(file);
    // One line for the key and one for the value: the differently written names changed the
    // existing ones and added none.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(RegistryTest, LinesThatCannotBeReadAreSkipped)
{
    fs::create_directories(file.parent_path());
    // Two lines end in \r\n, the key and Good, and both must still be read. Among the unreadable
    // ones are a value before any key, a number that is not hexadecimal, one with nine digits, and
    // a string without its closing quote.
    std::ofstream(file, std::ios::binary) << "garbage\n\"Orphan\"=dword:1\n[" << kKey << "]\r\n"
                                          << "\"DisplayItems\"=dword:zz\n\"Other\"=dword:123456789\n"
                                          << "\"Bad\"=\"unterminated\n\"Good\"=dword:0000002a\r\n[]\n";
    host::Registry registry(file);
    EXPECT_FALSE(registry.readValue32(kKey, "DisplayItems").has_value());
    EXPECT_FALSE(registry.readValue32(kKey, "Other").has_value());
    EXPECT_FALSE(registry.readString(kKey, "Bad").has_value());
    // 0x2a is 42.
    EXPECT_EQ(registry.readValue32(kKey, "Good"), 42u);
    EXPECT_EQ(registry.unreadableLines(), 5u) << "the start says how many lines it leaves out";
    // Writing keeps what could be read.
    ASSERT_TRUE(registry.writeValue32(kKey, "DisplayItems", 0));
    // The write keeps Good and takes the count of unreadable lines back to 0.
    EXPECT_EQ(registry.readValue32(kKey, "Good"), 42u);
    EXPECT_EQ(registry.unreadableLines(), 0u);
    // A file that does not exist counts as having no unreadable lines.
    EXPECT_EQ(host::Registry(file.parent_path() / "none").unreadableLines(), 0u);
}

TEST_F(RegistryTest, AStoreThatCannotBeWrittenRefusesKeysAndValues)
{
    // Its folder is a file, which no user can write below.
    std::ofstream(folder / "plain") << "x";
    host::Registry registry(folder / "plain" / "registry");
    EXPECT_FALSE(registry.createKey(kKey));
    EXPECT_FALSE(registry.writeValue32(kKey, "DisplayItems", 0));
    // The refused value must not be left readable in memory either.
    EXPECT_FALSE(registry.readValue32(kKey, "DisplayItems").has_value());
}

TEST_F(RegistryTest, TheDefaultFileFollowsTheSetting)
{
    const char* saved = std::getenv("QEL_REGISTRY");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv or
    // unsetenv.
    const std::string previous = saved ? saved : "";
    ::setenv("QEL_REGISTRY", file.c_str(), 1);
    EXPECT_EQ(host::Registry::defaultFile(), file);
    ::unsetenv("QEL_REGISTRY");
    // Without the setting the folder depends on the machine, so just the file name is compared.
    EXPECT_EQ(host::Registry::defaultFile().filename(), "registry");
    // If the variable was not set before the test, it stays unset.
    if (saved) ::setenv("QEL_REGISTRY", previous.c_str(), 1);
}

// Start-up makes a key for every stored item: in a batch the file is read once and written
// once, at its end; reads in between see the changes, and a change made outside the process
// meanwhile is kept only when nothing in the batch changed.
TEST_F(RegistryTest, ABatchWritesItsChangesOnceAtItsEnd)
{
    host::Registry registry(file);
    ASSERT_TRUE(registry.writeValue32(kKey, "Before", 1));
    // Text and time of the file are noted here to show later that the batch has not touched it.
    const std::string before = contentsOf(file);
    const fs::file_time_type written = fs::last_write_time(file);
    {
        host::Registry::Batch batch(registry);
        {
            // The end of this inner batch must not write; the checks after its block run while the
            // outer one is still open.
            host::Registry::Batch nested(registry);
            for (int i = 0; i < 500; ++i) {
                const std::string key = std::string(kKey) + "\\Item" + std::to_string(i);
                ASSERT_TRUE(registry.createKey(key));
                // The index is cut to one byte, so item 300 stores 44; the check after the batch
                // cuts it the same way.
                ASSERT_TRUE(registry.writeBinary(key, "Value", {std::uint8_t(i), 2}));
            }
        }
        EXPECT_EQ(contentsOf(file), before) << "nothing written before the outer batch ends";
        EXPECT_EQ(fs::last_write_time(file), written);
        // The last key made is visible through the registry although the file does not hold it
        // yet.
        EXPECT_TRUE(registry.hasKey(std::string(kKey) + "\\Item499"));
        EXPECT_EQ(registry.readBinary(std::string(kKey) + "\\Item7", "Value"), (std::vector<std::uint8_t>{7, 2}));
        EXPECT_EQ(registry.readValue32(kKey, "Before"), 1u);
    }
    // A second object on the same path, so these values must have reached the file when the outer
    // batch ended.
    host::Registry other(file);
    EXPECT_EQ(other.readValue32(kKey, "Before"), 1u);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(other.readBinary(std::string(kKey) + "\\Item" + std::to_string(i), "Value"),
                  (std::vector<std::uint8_t>{std::uint8_t(i), 2}));
    }
    // A batch without changes leaves the file as it is.
    ASSERT_TRUE(other.writeValue32(kKey, "After", 2));
    {
        host::Registry::Batch batch(registry);
        // A read, so the batch has nothing to write. Were its end to write back contents held from
        // before, the value After, stored through the other object, would be lost.
        EXPECT_TRUE(registry.hasKey(kKey));
    }
    EXPECT_EQ(other.readValue32(kKey, "After"), 2u);
}
