// The SP protocol on the wire: parameter reads and the status flags, requests short of their
// fields, and scripts run by name with their replies, message boxes and refused names.
#include <gtest/gtest.h>

#include "BcpTesting.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"

using namespace bcp_testing;

namespace {

// Loads without trouble but fails when run, so it tests the failure reply apart from a load error:
// a script that cannot be loaded also brings up a message box, this one does not.
const std::string kFailingScript =
    "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element TYPE=\"CCmdFail\"></Element>"
    "</Commands></CCmdComposite></OBJECT>";

// Each test sends raw request packages and compares the packages that come back, along with the
// trace lines.
class CBCP_SPTest : public BcpTest {
protected:
    void SetUp() override
    {
        BcpTest::SetUp();
        start();
        // Reading starts with the first ping (at 780 ms); its answer window has closed at 1000.
        advance(1000);
    }
    // The replies to the request.
    std::vector<Bytes> ask(const Bytes& request)
    {
        // The mark is taken before sending so that earlier traffic, such as pings, stays out of
        // the result. An empty result means only that nothing had been written when send returned;
        // a later reply needs a mark of its own and an advance.
        const std::size_t mark = uart.mark();
        send(request);
        return uart.wire(mark);
    }
    std::vector<Bytes> runScript(std::int32_t session, const Bytes& name)
    {
        // Command 2 runs a script. The name goes out exactly as given, so a test that wants a
        // terminating zero byte adds it itself.
        return ask(spRequest(session, 2, name));
    }
};

}  // namespace

// Numbers and bools come back with a trailing space, strings without one, and a quote gains a
// backslash: a"b becomes a\"b. An id without an announced value still gets status 0, with the
// closing zero byte as its only text.
TEST_F(CBCP_SPTest, AReadAnswersTheLastAnnouncedValueAsText)
{
    announce(1, std::int32_t(12));
    announce(138, std::string("abc"));
    announce(54, true);
    announce(300, 1.5f);
    announce(18, std::string("a\"b"));
    std::string floatText;
    // The expected float text comes from the same conversion the program offers, so the test does
    // not fix the number of digits.
    PARI::CVariant one(1.5f);
    PARI::CVariant::toString(&one, floatText);
    const struct {
        std::int32_t id;
        std::string value;
        std::string name;
    } cases[] = {
        {1, "12 ", "SEW_MAX_SPEED"},  {138, "abc", "QEL_CURRENT_LANGUAGE"}, {54, "1 ", "QEL_PRESSER_FOOT_IS_UP"},
        {300, floatText, "QEL_THREAD_TENSION"}, {18, "a\\\"b", "SEW_PATTERN_ID"}, {2, "", "EBY_MAX_SPEED"},
        {800, "", "Undefined ParamID"},
    };
    // Session bytes carry seven bits each, so the sessions 301 to 307 need both: 301 is 2 * 128 +
    // 45.
    std::int32_t session = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ++session;
        EXPECT_EQ(ask(spRequest(session, 0, idBytes(c.id))),
                  (std::vector<Bytes>{spReply(session, 0, 0, textBytes(c.value) + Bytes{0x00})}));
        if (!c.name.empty()) {
            EXPECT_TRUE(hasLine("BCP", "4 SP:readParameter: " + c.name + " SessionId: " + std::to_string(session)));
        }
        EXPECT_TRUE(hasLine("BCP", "4 SP:Value " + c.value));
    }
}

TEST_F(CBCP_SPTest, TheStatusFlagsTellTheMachinesState)
{
    // Needle up and both threads inserted (never reported), foot up, not in InterfaceSerial,
    // the safety circuit off, feed dog down.
    const auto security = [this](bool active) {
        tst.run([&] {
            USSI::CMsgUSSState::CMsgUSSStateSender sender;
            sender.send(active);
        });
    };
    security(false);
    announce(54, true);
    announce(55, false);
    // Id 0 asks for the flags instead of a parameter. The bits follow the order of the trace line,
    // Needle being bit 0 and FeedDog bit 7: 1 + 2 + 4 + 8 + 16 = 31.
    EXPECT_EQ(ask(spRequest(5, 0, idBytes(0))), (std::vector<Bytes>{spReply(5, 0, 0, textBytes("31") + Bytes{0x00})}));
    EXPECT_TRUE(hasLine("BCP", "3 SP:readParameter: StatusFlags SessionID: 5"));
    EXPECT_TRUE(hasLine("BCP", "3 SP:Value Needle 1 Foot 1 UThread 1 LThread 1 Busy 1 SafetyCircuit 0 Drive 0 FeedDog 0"));

    // Turns the picture round: the two items clear Needle and UThread, the mode change clears
    // Busy. LThread is still unreported and therefore stays set, which gives 8 + 32 + 128 = 168
    // below.
    tst.run([] {
        CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender items;
        items.send(std::int32_t(21), false, false);
        items.send(std::int32_t(34), false, false);
        MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender modes;
        modes.send(std::int32_t(2), std::int32_t(137));
    });
    security(true);
    announce(54, false);
    announce(55, true);
    // LThread, SafetyCircuit and FeedDog.
    EXPECT_EQ(ask(spRequest(6, 0, idBytes(0))), (std::vector<Bytes>{spReply(6, 0, 0, textBytes("168") + Bytes{0x00})}));
    security(false);
}

TEST_F(CBCP_SPTest, ARequestShortOfItsFieldsIsNotValidAndGetsNoReply)
{
    const struct {
        const char* what;
        Bytes payload;
        bool refused;  // with the Error; else quietly ignored
    } cases[] = {
        {"no command", {0x00, 0x01}, true},
        {"a read without its id", {0x00, 0x01, 0x00, 0x02}, true},
        {"a write without its id", {0x00, 0x01, 0x01}, true},
        {"a session byte above 0x7F", {0x81, 0x01, 0x00, 0x00, 0x01}, true},
        {"an id byte above 0x7F", {0x00, 0x01, 0x00, 0x00, 0x81}, true},
        {"an unknown command", {0x00, 0x01, 0x03, 0x00, 0x01}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the error line of an earlier case would still be found, and the last case,
        // which expects none, would fail.
        lines.clear();
        // The payload is packed by hand because spRequest takes a session, a command and data and
        // so cannot leave out the command.
        EXPECT_TRUE(ask(package(0x01, c.payload)).empty());
        EXPECT_EQ(hasLine("BCP", "2 SP Protocol is not valid"), c.refused);
    }
}

TEST_F(CBCP_SPTest, AScriptIsAnsweredWhenItEnds)
{
    // The prefix "test:" selects testscripts.zip and ".xml" is added to a bare name; a name
    // without a prefix is looked up as a file in the data root.
    archive("testscripts.zip", {{"demo.xml", waitScript(200)}, {"bad.xml", kFailingScript}});
    testing_support::writeFile(root / "loose.xml", waitScript(100));
    EXPECT_TRUE(runScript(1, textBytes("test:demo")).empty());
    EXPECT_TRUE(hasLine("BCP", "4 SP: execute script: testscripts.zip|demo.xml"));
    // A second one side by side, named with its ".xml" and ended by a zero byte.
    EXPECT_TRUE(runScript(2, textBytes("loose.xml") + Bytes{0x00, 0x41, 0x42}).empty());
    // The line shows that the name stops at the zero byte, dropping the two bytes after it, and
    // that ".xml" is not added twice.
    EXPECT_TRUE(hasLine("BCP", "4 SP: execute script: loose.xml"));
    const std::size_t mark = uart.mark();
    advance(300);
    // Replies come in the order the scripts end, not the order they were started: session 2 waits
    // 100 ms, session 1 waits 200 ms, and 300 ms covers both.
    EXPECT_EQ(uart.wire(mark), (std::vector<Bytes>{spReply(2, 2, 0), spReply(1, 2, 0)}));

    // This script fails without waiting, so its reply with status 1 is already there when ask
    // returns.
    EXPECT_EQ(runScript(3, textBytes("test:bad")), (std::vector<Bytes>{spReply(3, 2, 1)}));
    EXPECT_TRUE(hasLine("BCP_SP", "2 Script: testscripts.zip|bad.xml failed"));
    EXPECT_TRUE(journal->boxes().empty());
}

TEST_F(CBCP_SPTest, AScriptThatCannotBeLoadedShowsAMessageBoxAndFails)
{
    // The name is well formed and passes the name check; only loading fails. The accessory gets
    // the same status 1 as for a script that ran and failed, so the box and the trace tell the two
    // apart.
    EXPECT_EQ(runScript(4, textBytes("test:missing")), (std::vector<Bytes>{spReply(4, 2, 1)}));
    EXPECT_EQ(journal->boxes(), (std::vector<std::string>{"1 Failed to load script: testscripts.zip|missing.xml"}));
    EXPECT_TRUE(hasLine("BCP_SP", "2 Script: testscripts.zip|missing.xml failed"));
}

TEST_F(CBCP_SPTest, OnlySingleNamesInTheKnownArchivesAreRun)
{
    // The second column is the name as traced. It differs from the bytes only where they are
    // unprintable: 0x01 is shown as \x01. The cases cover path separators, an unknown prefix, a
    // second colon, a leading dot before or after the prefix, and nothing left to load.
    const struct {
        Bytes name;
        std::string shown;
    } refused[] = {
        {textBytes("..\\startupscripts.zip|powerdown"), "..\\startupscripts.zip|powerdown"},
        {textBytes("PC_CARD\\AppData\\autorun"), "PC_CARD\\AppData\\autorun"},
        {textBytes("a/b"), "a/b"},
        {textBytes("x:demo"), "x:demo"},
        {textBytes("test:..x"), "test:..x"},
        {textBytes("test:a:b"), "test:a:b"},
        {textBytes("test:"), "test:"},
        {textBytes(".hidden"), ".hidden"},
        {Bytes{0x74, 0x01, 0x7F}, "t\\x01\\x7F"},
        {Bytes{}, ""},
    };
    std::int32_t session = 10;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.shown);
        ++session;
        EXPECT_EQ(runScript(session, c.name), (std::vector<Bytes>{spReply(session, 2, 1)}));
        EXPECT_TRUE(hasLine("BCP", "2 SP: script name refused: " + c.shown)) << traceText();
    }
    // Refusal comes before any attempt to load, otherwise a box would appear as it does for a
    // missing script.
    EXPECT_TRUE(journal->boxes().empty());
}
