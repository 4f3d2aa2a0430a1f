// The autorun file on the emulated memory card ("PC_CARD\AppData\autorun.xml"), read by the
// start-up investigation: the modes it names, the names it does not know, the script it runs
// (only a member of a script archive, only while the registry allows it) and the welcome screen
// that follows when it names no mode.
#include "MachineTesting.h"
#include "StartupTesting.h"

#include <optional>

#include "commands/CommandTesting.h"
#include "machine/MAC/CMACAutorunner.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"

using namespace machine_testing;

namespace {

using Mode = std::pair<std::int32_t, std::int32_t>;

// The part before the bar names the archive, the part after it the member. The archive is the one
// the test zips into root.
constexpr const char* kScript = "testscripts.zip|autorun.xml";
constexpr const char* kScriptRan = "set by the autorun script";

// Builds an autorun file whose three elements are always present. An empty argument leaves a pair
// of quotes with nothing between them, which is how a case names no mode or no script. The
// arguments go in unescaped, so the caller doubles any backslash itself.
std::string autorunFile(const std::string& mainMode, const std::string& subMode, const std::string& script)
{
    return "<OBJECT><autorunner ID=\"1\" VERSION=\"0\"><MainMode>\"" + mainMode + "\"</MainMode><SubMode>\"" + subMode +
           "\"</SubMode><Script>\"" + script + "\"</Script></autorunner></OBJECT>";
}

// A script that changes the welcome text, so that its run shows.
std::string markingScript()
{
    return std::string("<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element "
                       "TYPE=\"CCmdPARChangeParameter\"><ParamName>\"QEL_WELCOME_TEXT\"</ParamName><ParamValue "
                       "TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE><VARIANT_VALUE>\"") +
           kScriptRan + "\"</VARIANT_VALUE></ParamValue></Element></Commands></CCmdComposite></OBJECT>";
}

// One start-up with its expected outcome. scriptsAllowed stands last and has a default, so only
// the case that switches scripts off has to give it.
struct AutorunCase {
    const char* name;
    std::optional<std::string> file;  // none: no autorun file
    Mode mode;                        // the first mode
    bool welcome;                     // the welcome screen was shown
    const char* trace;                // the start of a MAC line it leaves; null: no line naming the autorun
    bool scriptRuns;
    bool scriptsAllowed = true;       // the registry setting
};

class MACAutorunnerTest : public MachineSystemTest, public testing::WithParamInterface<AutorunCase> {
protected:
    void SetUp() override
    {
        // The old registry path is read before the switch, because TearDown needs it to put the
        // process back on its own registry file.
        MachineSystemTest::SetUp();
        m_previousRegistry = host::currentUserRegistry().file();
        host::setRegistryFile(root / "registry");
    }
    void TearDown() override
    {
        // The base tears down first, so anything it still does meets the test's registry file;
        // only then does the earlier file return.
        MachineSystemTest::TearDown();
        host::setRegistryFile(m_previousRegistry);
    }
    // The pointer is kept because the test judges the welcome screen by whether this display
    // received any text.
    void addManagers() override { display = add<WelcomeDisplay, SYMI::ISubSystemMGR>(&SYMI::registerSubSystem); }

    WelcomeDisplay* display = nullptr;

private:
    std::filesystem::path m_previousRegistry;
};

}  // namespace

TEST_P(MACAutorunnerTest, TheAutorunFileChoosesTheModeOrLeavesItToTheWelcomeScreenAndRunsItsScript)
{
    const AutorunCase& c = GetParam();
    const std::filesystem::path members = root / "members";
    std::filesystem::create_directories(members);
    testing_support::writeFile(members / "autorun.xml", markingScript());
    // Zipping from inside members stores the entry as plain autorun.xml, the name after the bar in
    // kScript, and puts the archive one level up, in root.
    ASSERT_TRUE(testing_support::runIn(members, "zip -q -X ../testscripts.zip autorun.xml"));
    std::filesystem::create_directories(root / "PC_CARD" / "AppData");
    // This loose file holds the same marking script as the archive. If the refused path were run
    // after all, the welcome text would change and the last check would fail.
    testing_support::writeFile(root / "PC_CARD" / "evil.xml", markingScript());
    // No value leaves the file out, while an empty string writes a file of zero length; the cases
    // NoFile and Empty expect different traces.
    if (c.file) testing_support::writeFile(root / "PC_CARD" / "AppData" / "autorun.xml", *c.file);
    if (!c.scriptsAllowed) {
        // Written before start(), since the autorun file is handled during start-up. The other
        // cases write no value, so they also show that scripts run when the setting is absent.
        ASSERT_TRUE(host::currentUserRegistry().writeValue32(MAC::CMACAutorunner::kSettingsKey,
                                                             MAC::CMACAutorunner::kScriptSetting, 0));
    }

    start();
    EXPECT_EQ(currentMode(), c.mode) << traceText();
    EXPECT_EQ(!display->texts().empty(), c.welcome) << traceText();
    if (c.trace != nullptr) {
        EXPECT_TRUE(hasLine("MAC", c.trace)) << traceText();
    } else {
        // A case without a trace must stay silent: the word may not occur anywhere in a MAC line,
        // not just at its start.
        for (const std::string& line : lines.texts("MAC")) EXPECT_EQ(line.find("autorun"), std::string::npos) << line;
    }
    // Reads the text back through the last change message of parameter 259. A parameter that never
    // changed, or a value that is not a string, gives an empty string, which differs from
    // kScriptRan.
    const auto welcomeText = [] {
        const auto parameter = PARI::CMsgPARParameterChanged::getLastParameter(259);
        const PARI::CVariant* value =
            parameter.isNull() ? nullptr : parameter->getValue(PARI::CParameter::Temp, true);
        return value != nullptr && value->isString() ? value->getString() : std::string();
    };
    if (c.scriptRuns) {
        // The script's effect may arrive after start() has returned, so the text is polled.
        EXPECT_TRUE(eventually([&] { return welcomeText() == kScriptRan; })) << traceText();
    } else {
        // There is no event to wait for when nothing should happen. The flushes give a script
        // started by mistake the chance to run before the text is compared.
        for (int i = 0; i < 5; ++i) mac.flush();
        EXPECT_NE(welcomeText(), kScriptRan);
    }
}

// A wrong name in either field drops the whole mode: Service with Nonsense gives {0, 0}, not {2,
// 1}. The script does not depend on that, as "service" in lower case is refused yet its script
// still runs. Lomvara also ends at {0, 0}, but without the welcome screen, because the file did
// name a known mode. The case names become part of the test names, so they must be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Files, MACAutorunnerTest,
    testing::Values(
        AutorunCase{"ServiceWithoutSubMode", autorunFile("Service", "", ""), {2, 1}, false, nullptr, false},
        AutorunCase{"SetupDefault", autorunFile("Setup", "Default", kScript), {3, 0}, false, nullptr, true},
        AutorunCase{"RunModeInOtherCase", autorunFile("service", "", kScript), {0, 0}, true,
                    "autorunner.xml: unknown RunMode: service", true},
        AutorunCase{"EndMarkIsNoRunMode", autorunFile("LAST_RUNMODE", "", ""), {0, 0}, true,
                    "autorunner.xml: unknown RunMode: LAST_RUNMODE", false},
        AutorunCase{"UnknownSubMode", autorunFile("Service", "Nonsense", ""), {0, 0}, true,
                    "autorunner.xml: unknown SubMode: Nonsense", false},
        AutorunCase{"ScriptOnly", autorunFile("", "", kScript), {0, 0}, true, nullptr, true},
        AutorunCase{"NoFile", std::nullopt, {0, 0}, true, nullptr, false},
        AutorunCase{"AnotherObject", std::string("<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"0\">"
                                                 "</Commands></CCmdComposite></OBJECT>"),
                    {0, 0}, true, "autorun.xml does not hold one whole autorunner", false},
        AutorunCase{"NotAnObject", std::string("MainMode=Service"), {0, 0}, true,
                    "autorun.xml does not hold one whole autorunner", false},
        AutorunCase{"Empty", std::string(), {0, 0}, true, "autorun.xml is empty", false},
        // A mode the system manager cannot enter: the controller takes sewing instead.
        AutorunCase{"Lomvara", autorunFile("Lomvara", "", ""), {0, 0}, false,
                    "Mode change to run mode 7, sub-mode 1 is refused", false},
        // A backslash is written twice in the file's strings.
        AutorunCase{"ScriptOutsideTheArchives", autorunFile("Setup", "Default", "PC_CARD\\\\evil.xml"), {3, 0}, false,
                    "autorun.xml: the script PC_CARD\\evil.xml is refused", false},
        AutorunCase{"ScriptsSwitchedOff", autorunFile("Service", "", kScript), {2, 1}, false,
                    "autorun.xml: the script testscripts.zip|autorun.xml is not run", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MACAutorunnerPathTest, OnlyMembersOfTheScriptArchivesMayRun)
{
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {{"scripts.zip|a.xml", true},
                 {"TestScripts.ZIP|sub\\b.xml", true},
                 {"V:\\servicescripts.zip|c.xml", true},
                 {"servicescriptsstandard.zip|d.xml", true},
                 {"startupscripts.zip|_action_startusc.xml", true},
                 {"scripts.zip|", false},
                 {"scripts.zip", false},
                 {"PC_CARD\\scripts.zip|a.xml", false},
                 {"other.zip|a.xml", false},
                 {"PC_CARD\\AppData\\run.xml", false},
                 {"..\\scripts.zip|a.xml", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(MAC::CMACAutorunner::isArchiveMember(c.path), c.allowed) << c.path;
}
