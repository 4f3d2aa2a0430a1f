// The machine's side of the accessory link: packages by protocol on the wire (the
// identification, unknown protocols), the application script of a connected accessory with
// its abort and restart, refused application names and the thread condition items.
#include <gtest/gtest.h>

#include "BcpTesting.h"
#include "machine/BCP/CBCPInterpreter.h"
#include "support/BuildPaths.h"

using namespace bcp_testing;
using BCP::CBCPInterpreter;

namespace {

// Long enough that the script is still running at the end of the tests that use it, as they do not
// step the clock; the short one below is over within an advance(200).
const std::string kWaitingScript = waitScript(100000);
const std::string kShortScript = waitScript(100);

// The connection changes go in as messages from tst, and settle() follows before anything is
// checked. What the interpreter made of them is read through onBcp, on the link's own thread,
// because the scripts change state there.
class CBCPInterpreterTest : public BcpTest {
protected:
    // Sends the message itself, so no ping or byte on the line is needed and the application may
    // have any name, even one that must be refused.
    void connected(const std::string& app, bool on)
    {
        tst.run([&] {
            BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedSender sender;
            sender.send(app, on);
        });
        settle();
    }
    // The changes queued to the link's thread before it takes the first.
    void connectedInOneGo(std::initializer_list<bool> changes)
    {
        // The sender runs on the thread that takes the messages, so the first change cannot be
        // handled before the last is queued. Sent from tst, the abort could be over before the
        // reconnect arrives.
        onBcp([&] {
            BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedSender sender;
            for (bool on : changes) sender.send(std::string("lmv"), on);
        });
        settle();
    }
    // Null when the interpreter holds no script for the name, as after a refusal. Use the pointer
    // for that check and read the state through scriptRuns or scriptIs, which stay on the link's
    // thread.
    CBCPInterpreter::CAppScript* script(const std::string& app)
    {
        CBCPInterpreter::CAppScript* found = nullptr;
        onBcp([&] { found = manager->getInterpreter()->findScript(app); });
        return found;
    }
    // The lookup is not checked for null, here and in scriptIs, so the name must be one the
    // interpreter has already taken.
    bool scriptRuns(const std::string& app)
    {
        bool runs = false;
        onBcp([&] { runs = manager->getInterpreter()->findScript(app)->isRunning(); });
        return runs;
    }
    bool scriptIs(const std::string& app, CBCPInterpreter::CAppScript::State state)
    {
        bool in = false;
        onBcp([&] { in = manager->getInterpreter()->findScript(app)->isIn(state); });
        return in;
    }
};

}  // namespace

TEST_F(CBCPInterpreterTest, EachPackageIsAnsweredByTheHandlerOfItsProtocol)
{
    // An empty answer means that nothing may go out. The reply to an unknown protocol has the
    // payload 0x12, which is also the request of the third case: it leaves an error (0x12 is
    // reported as type 2) but gets no answer, so such a reply does not cause another.
    const struct {
        const char* what;
        Bytes request;
        std::vector<Bytes> answer;
        std::string line;  // level and text of a line it leaves ("" for none of level 2)
    } cases[] = {
        {"identification request", package(0x00, {0x00}), {package(0x00, Bytes{0x08} + textBytes("HALVORN") + Bytes{0x00})},
         "4 CMP Protocol field: 0x0"},
        {"identification answer, low bits set", package(0x00, {0x0A}), {}, "4 CMP Protocol field: 0xa"},
        {"unknown CMP type", package(0x00, {0x12}), {}, "2 CMP Protocol: unknown type: 2"},
        {"CMP without payload", package(0x00, {}), {}, ""},
        {"unknown protocol 5", package(0x05, {0x00}), {{0xAA, 0x00, 0x00, 0x01, 0x12}}, "2 Unknown ProtocolID: 5 received"},
        {"unknown protocol 31", package(0x1F, {0x01, 0x02}), {{0xAA, 0x00, 0x00, 0x01, 0x12}},
         "2 Unknown ProtocolID: 31 received"},
        {"a header kind that is no package", {0xAA, 0x80, 0x00, 0x01, 0x00}, {}, ""},
    };
    start();
    // The line is read from the first ping on, at about 780 ms, and the answer window of that ping
    // has to close before the first request.
    advance(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t mark = uart.mark();
        // Without this a line left by an earlier case could satisfy hasLine or fail the check for
        // errors below.
        lines.clear();
        send(c.request);
        EXPECT_EQ(uart.wire(mark, true), c.answer);
        if (!c.line.empty()) {
            EXPECT_TRUE(hasLine("BCP", c.line)) << traceText();
        }
        // A line starts with its level, so a case that expects "2 ..." may leave errors, while the
        // others must leave none, also where no particular line is asked for.
        const bool errorExpected = c.line.rfind("2 ", 0) == 0;
        for (const std::string& line : linesOf("BCP")) {
            if (!errorExpected) {
                EXPECT_NE(line.rfind("2 ", 0), 0u) << line;
            }
        }
    }
}

TEST_F(CBCPInterpreterTest, TheShippedEnterScriptRunsWhileTheAccessoryIsConnectedAndIsAborted)
{
    // Taken from the source tree, so a change to the shipped script that keeps it from loading or
    // running shows up here.
    archive("lmvscripts.zip", {{"enter.xml", testing_support::readFile(std::string(QEL_SOURCE_DIR) + "/data/lmvscripts.zip/enter.xml")}});
    start();
    connect();
    EXPECT_TRUE(hasLine("BCP", "3 Application: lmv started"));
    EXPECT_TRUE(hasLine("lmvscripts.zip|enter.xml", "2 CCmdTrace: Lomvara accessory connected"));
    ASSERT_NE(script("lmv"), nullptr);
    EXPECT_TRUE(scriptIs("lmv", CBCPInterpreter::CAppScript::started));
    // Well beyond the 3.5 s without a start byte after which the link counts as lost.
    advance(5000);  // silence: the link goes, the script is aborted
    EXPECT_EQ(journal->connections().back(), "lmv 0");
    EXPECT_TRUE(hasLine("BCP", "3 Application: lmv terminated with failure")) << traceText();
    EXPECT_TRUE(scriptIs("lmv", CBCPInterpreter::CAppScript::idle));
    EXPECT_TRUE(journal->boxes().empty());
}

TEST_F(CBCPInterpreterTest, AConnectDuringTheAbortRestartsTheScriptOnceTheOldRunHasEnded)
{
    archive("lmvscripts.zip", {{"enter.xml", kWaitingScript}});
    start();
    connected("lmv", true);
    // Both before the aborted run has reported its end.
    connectedInOneGo({false, true});
    // The connect finds the old run still being aborted, so it is noted as pending. When that run
    // reports its end, the script starts again: one failure, and two starts with the first
    // connect.
    EXPECT_TRUE(hasLine("BCP", "3 Application: lmv restarting pending")) << traceText();
    EXPECT_EQ(countLines("BCP", "3 Application: lmv terminated with failure"), 1);
    EXPECT_EQ(countLines("BCP", "3 Application: lmv started"), 2);
    EXPECT_TRUE(scriptIs("lmv", CBCPInterpreter::CAppScript::started));
    EXPECT_TRUE(scriptRuns("lmv"));
}

TEST_F(CBCPInterpreterTest, ADisconnectWhileARestartIsPendingCancelsIt)
{
    archive("lmvscripts.zip", {{"enter.xml", kWaitingScript}});
    start();
    connected("lmv", true);
    // The first change aborts the run, the second notes a restart and the third takes it back, so
    // the one start is that of the first connect.
    connectedInOneGo({false, true, false});
    EXPECT_TRUE(scriptIs("lmv", CBCPInterpreter::CAppScript::idle));
    EXPECT_EQ(countLines("BCP", "3 Application: lmv started"), 1) << traceText();
    EXPECT_FALSE(scriptRuns("lmv"));
}

TEST_F(CBCPInterpreterTest, AScriptThatEndsByItselfRunsAgainAtTheNextConnect)
{
    archive("lmvscripts.zip", {{"enter.xml", kShortScript}});
    start();
    connected("lmv", true);
    advance(200);
    EXPECT_TRUE(hasLine("BCP", "3 Application: lmv terminated successfully"));
    EXPECT_TRUE(scriptIs("lmv", CBCPInterpreter::CAppScript::idle));
    connected("lmv", true);  // a second connect while it runs starts nothing more
    connected("lmv", true);
    advance(200);
    // Three connects but two starts: the third came while the second run was still going.
    EXPECT_EQ(countLines("BCP", "3 Application: lmv started"), 2);
    EXPECT_EQ(countLines("BCP", "3 Application: lmv terminated successfully"), 2);
}

TEST_F(CBCPInterpreterTest, AMissingScriptShowsAMessageBoxAtEachConnect)
{
    // No archive is written here, so loading fails. The script falls back to idle, and the next
    // connect tries again and shows a second box.
    start();
    connected("lmv", true);
    EXPECT_TRUE(scriptIs("lmv", CBCPInterpreter::CAppScript::idle));
    connected("lmv", true);
    EXPECT_EQ(journal->boxes(), (std::vector<std::string>{"1 Failed to load script: lmvscripts.zip|enter.xml",
                                                         "1 Failed to load script: lmvscripts.zip|enter.xml"}));
}

TEST_F(CBCPInterpreterTest, OnlyPlainApplicationNamesAreTaken)
{
    start();
    // The name becomes part of a path, as lmv becomes lmvscripts.zip|enter.xml, so folder
    // separators and the "|" before the entry must not get into it.
    for (const char* app : {"..\\lmv", "PC_CARD\\lmv", "", "lmv.zip|x", "l m v"}) {
        SCOPED_TRACE(app);
        connected(app, true);
        // A refused name leaves no script at all, whereas a missing file leaves one in idle.
        EXPECT_EQ(script(app), nullptr);
    }
    EXPECT_EQ(countLines("BCP", "2 Application name refused: ..\\lmv"), 1);
    EXPECT_TRUE(journal->boxes().empty());
}

TEST_F(CBCPInterpreterTest, TheSubModeThreadRegulatorReportsBothThreadsInserted)
{
    start();
    const auto mode = [this](std::int32_t runMode, std::int32_t subMode) {
        tst.run([&] {
            MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender sender;
            sender.send(runMode, subMode);
        });
        settle();
    };
    // Not fulfilled before, so that the reports count.
    tst.run([] {
        CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender sender;
        sender.send(std::int32_t(34), false, false);
        sender.send(std::int32_t(36), false, false);
    });
    mode(0, 0);
    EXPECT_EQ(journal->items(), (std::vector<std::string>{"34 0", "36 0"}));
    mode(6, 145);
    // The list keeps growing: the first two entries are the reports sent above, mode(0, 0) added
    // none, and 6 with 145 reports 36 before 34.
    EXPECT_EQ(journal->items(), (std::vector<std::string>{"34 0", "36 0", "36 1", "34 1"}));
}
