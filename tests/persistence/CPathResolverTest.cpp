/*
 * Tests how a path as callers write it becomes a path below the data root or is refused. On
 * success resolve() fills its output whether or not the file exists: parts found on disk take the
 * spelling they have there, and missing parts stay as written. A refusal returns false and prints
 * an error line.
 */
#include "support/FileAccessTesting.h"

#include "persistence/FSAWin32/CPathResolver.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

class CPathResolverTest : public FileAccessTest {
protected:
    CPathResolverTest()
    {
        fs::create_directories(root / "THM");
        // Shares its beginning with the folder PC_CARD, so matching a name by its start alone
        // would show.
        fs::create_directories(root / "pc_card_x" / "Sub");
        writeFile(root / "UI_Graphics.ZIP", "z");
        writeFile(root / "THM" / "ThreadOwnerData.xml", "t");
    }
};

TEST_F(CPathResolverTest, PathsBelowTheRootResolveWithDriveSlashesAndCase)
{
    // For PC_CARD_X\SUB\new.txt the two folders are found as pc_card_x and Sub, while new.txt is
    // missing and keeps its spelling. Parts that are empty or a single dot drop out.
    const struct {
        const char* path;
        const char* expected;  // relative to the root
    } cases[] = {
        {"V:\\THM\\ThreadOwnerData.xml", "THM/ThreadOwnerData.xml"},
        {"v:/thm/threadownerdata.XML", "THM/ThreadOwnerData.xml"},
        {"V:THM\\ThreadOwnerData.xml", "THM/ThreadOwnerData.xml"},
        {"ui_graphics.zip", "UI_Graphics.ZIP"},
        {"PC_CARD_X\\SUB\\new.txt", "pc_card_x/Sub/new.txt"},
        {"PC_CARD\\a.txt", "PC_CARD/a.txt"},
        {"missing\\Deeper\\File.TXT", "missing/Deeper/File.TXT"},
        {".\\PC_CARD\\\\.\\a.txt", "PC_CARD/a.txt"},
    };
    FSAWin32::CPathResolver paths(root);
    for (const auto& c : cases) {
        fs::path resolved;
        ASSERT_TRUE(paths.resolve(c.path, resolved)) << c.path;
        EXPECT_EQ(resolved, root / c.expected) << c.path;
    }
}

TEST_F(CPathResolverTest, PathsThatCouldLeaveTheRootAreRefusedWithAnError)
{
    // A parent step is refused even where the path would stay inside, as in a/../b. Paths that
    // name only the root, such as V: or a single dot, are refused too.
    const char* refused[] = {"..\\x", "PC_CARD\\..\\..\\x", "a/../b", "/etc/passwd", "\\x",
                             "C:\\x", "c:x", "V:", "V:\\", "", ".", "V:\\..\\x"};
    FSAWin32::CPathResolver paths(root);
    for (const char* path : refused) {
        fs::path resolved;
        const std::string out = captureStdout([&] { EXPECT_FALSE(paths.resolve(path, resolved)) << path; });
        EXPECT_NE(out.find("FSAWin32/Error/Default> path refused"), std::string::npos) << path << ": " << out;
    }
    fs::path resolved;
    // The length is given because a string made from the literal alone would end at the NUL.
    const std::string out = captureStdout([&] { EXPECT_FALSE(paths.resolve(std::string("a\0b", 3), resolved)); });
    EXPECT_NE(out.find("path refused, it contains a NUL character"), std::string::npos);
}

TEST_F(CPathResolverTest, LinksBelowTheRootMayNotLeadOutOfIt)
{
    fs::create_directories(base / "outside");
    writeFile(base / "outside" / "secret", "s");
    fs::create_directory_symlink(base / "outside", root / "escape");
    fs::create_symlink(base / "outside" / "secret", root / "secret.xml");
    fs::create_directory_symlink(root / "THM", root / "thm_link");
    FSAWin32::CPathResolver paths(root);
    // The text of these paths stays below the root, so only following the links shows where they
    // lead. new.xml does not exist, yet its folder already lies outside.
    for (const char* path : {"escape\\secret", "V:\\escape\\new.xml", "secret.xml", "ESCAPE/secret"}) {
        fs::path resolved;
        const std::string out = captureStdout([&] { EXPECT_FALSE(paths.resolve(path, resolved)) << path; });
        EXPECT_NE(out.find("FSAWin32/Error/Default> path refused, it leads out of the data root through a link: "),
                  std::string::npos)
            << path << ": " << out;
    }
    fs::path resolved;
    ASSERT_TRUE(paths.resolve("thm_link\\ThreadOwnerData.xml", resolved));  // a link that stays inside
    // The result keeps the name of the link, not that of its target.
    EXPECT_EQ(resolved, root / "thm_link" / "ThreadOwnerData.xml");
}

TEST_F(CPathResolverTest, ExactSpellingWinsOverAnotherCase)
{
    // Now two names differ only in case, as the constructor already made UI_Graphics.ZIP.
    writeFile(root / "ui_graphics.zip", "exact");
    FSAWin32::CPathResolver paths(root);
    fs::path resolved;
    ASSERT_TRUE(paths.resolve("ui_graphics.zip", resolved));
    EXPECT_EQ(resolved, root / "ui_graphics.zip");
    ASSERT_TRUE(paths.resolve("Ui_Graphics.zip", resolved));
    EXPECT_EQ(resolved, root / "UI_Graphics.ZIP");  // the first of the two in byte order
}

}  // namespace
