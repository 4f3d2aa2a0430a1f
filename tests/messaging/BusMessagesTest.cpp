// The application bus message classes: each calls its own visitor operation, their trace
// texts, message-box ids, counting, and the stitches of a combination.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "BusTesting.h"
#include "support/ScopedOSService.h"
#include "messaging/MSBI/CSewCombinationStitches.h"
#include "persistence/FSAI/CMemoryReader.h"
#include "persistence/FSAI/IWriter.h"
#include "persistence/PCC/CCatalogNode.h"

using namespace bus_testing;
using namespace MSBI;

namespace {

// Counted parts need the OS service.
class BusMessagesTest : public ::testing::Test {
protected:
    // As a member of the fixture it is built before the test body and destroyed after it, so the
    // counted objects that live in the body are gone before the service is.
    ScopedOSService osService;
};

// Holds a factory and not a message, so the caller gets a fresh object that it owns and has to
// delete.
struct Made {
    std::int32_t kind;
    std::function<IMsg*()> make;
};

// One message of every class, with its kind.
std::vector<Made> everyClass()
{
    // An empty reader is enough here: the messages are only asked for their kind and visited, and
    // their content is not read. The lambdas copy it, so the table stays valid after this function
    // returns.
    const CReaderPtr reader;
    return {
        {1, [] { return new CMsgException(1, 3, "text"); }},
        {2, [] { return new CMsgEbyLoadStitchData(nullptr, nullptr); }},
        {7, [] { return new CMsgSrcCommand(0); }},
        {8, [] { return new CMsgSrcResponse(1); }},
        {9, [] { return new CMsgSimKeyPressed(4); }},
        {10, [] { return new CMsgSimKeyReleased(4); }},
        {11, [] { return new CMsgSimEncoderValueChanged(1, -5); }},
        {12, [] { return new CMsgSystemInitialized("Welcome"); }},
        {13, [] { return new CMsgEnterInitialMode; }},
        {16, [] { return new CMsgEnterSetupMode(1); }},
        {17, [] { return new CMsgEnterServiceMode(82); }},
        {18, [] { return new CMsgEnterProductionTestMode(1); }},
        {20, [] { return new CMsgEnterPreviousRunMode; }},
        {21, [] { return new CMsgEnterStitchRegulatorMode(1); }},
        {22, [] { return new CMsgTerminateSystem; }},
        {23, [] { return new CMsgAllowChangeRunMode(false); }},
        {24, [=] { return new CMsgSewLoadNewCombination(reader); }},
        {25, [=] { return new CMsgSewLoadAndInsertCombination(reader, -1); }},
        {26, [=] { return new CMsgSewLoadCombinationAndReplacePattern(reader, 2); }},
        {27, [] { return new CMsgSewStitchSnapShot(true, nullptr); }},
        {28, [] { return new CMsgSewRemovePatternFromCombination(-1); }},
        {29, [] { return new CMsgSewSaveCombination(nullptr); }},
        {30, [] { return new CMsgSewRewindToStart; }},
        {31, [] { return new CMsgSewSaveStitchSettings; }},
        {32, [] { return new CMsgSewResetStitchSettings; }},
        {33, [] { return new CMsgPTStatus(1, true, 1); }},
        {34, [] { return new CMsgSrcUserConfirmed(0); }},
        {36, [] { return new CMsgUIMessageBox("text", ""); }},
        {37, [] { return new CMsgUIMessageBoxResult(1, 0); }},
    };
}

}  // namespace

TEST_F(BusMessagesTest, EachClassHasItsKindAndCallsItsOwnVisitorOperation)
{
    Journal journal;
    RecordingHandler visitor("visitor", journal);
    std::vector<std::int32_t> expected;
    for (const Made& made : everyClass()) {
        // The messages are never given a reference, so the unique_ptr deletes them directly and
        // release() is not involved.
        std::unique_ptr<IMsg> message(made.make());
        EXPECT_EQ(message->getKind(), made.kind) << message->getName();
        message->accept(visitor);
        expected.push_back(made.kind);
    }
    std::vector<std::int32_t> visited;
    for (const Visit& v : journal.visits()) visited.push_back(v.kind);
    // Comparing the whole lists catches a class that calls another's operation, calls none, or
    // calls one twice. Checking kind by kind would let an extra visit pass.
    EXPECT_EQ(visited, expected);
}

TEST_F(BusMessagesTest, TraceTexts)
{
    // The odd values matter most here: 3 and -1 lie on either side of the known commands, and 9999
    // is a mode without a name, which is shown as its number. Layer (3, 1) is rejected, while the
    // message without arguments stands for TEMP.
    const struct {
        std::function<IMsg*()> make;
        std::string text;
    } cases[] = {
        {[] { return new CMsgEnterInitialMode; }, "MsgEnterInitialMode"},
        {[] { return new CMsgSrcCommand(CMsgSrcCommand::eStep); }, "MsgSrcCommand eStep"},
        {[] { return new CMsgSrcCommand(3); }, "MsgSrcCommand invalid command"},
        {[] { return new CMsgSrcCommand(-1); }, "MsgSrcCommand invalid command"},
        {[] { return new CMsgSrcResponse(CMsgSrcResponse::eTestFailed); }, "MsgSrcResponse eTestFailed"},
        {[] { return new CMsgSrcUserConfirmed(1); }, "MsgSrcUserConfirmed eConfirmedCancelled"},
        {[] { return new CMsgEnterServiceMode(82); }, "MsgEnterServiceMode SubMode: TestStartStopUnit"},
        {[] { return new CMsgEnterProductionTestMode(9999); }, "MsgEnterProductionTestMode SubMode: 9999"},
        {[] { return new CMsgSewResetStitchSettings; }, "MsgSewResetStitchSettings Layer: TEMP"},
        {[] { return new CMsgSewResetStitchSettings(0, 0); }, "MsgSewResetStitchSettings Layer: DEFAULT"},
        {[] { return new CMsgSewResetStitchSettings(3, 1); }, "MsgSewResetStitchSettings invalid layer!"},
        {[] { return new CMsgPTStatus(82, true, CMsgPTStatus::eStatusPassed); },
         "MsgPTStatus Test: TestStartStopUnit  Enabled: True  Status: eStatusPassed"},
        {[] { return new CMsgPTStatus(82, false, 0); },
         "MsgPTStatus Test: TestStartStopUnit  Enabled: False  Status: eStatusNotYetDone"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<IMsg> message(c.make());
        EXPECT_EQ(message->getTraceText(), c.text);
    }
}

TEST_F(BusMessagesTest, MessageBoxIdsComeFromOneCounterWhicheverConstructorMakesTheRequest)
{
    // The constructors with a fourth argument write the new id into it. It is used twice, so after
    // the third request it holds that id and no longer the first one.
    std::int32_t given = 0;
    CMsgUIMessageBox first(1, "Delete?", "htm://m25", given);
    CMsgUIMessageBox second("Saved", "");
    CMsgUIMessageBox third(0, "Again", "", given);
    EXPECT_EQ(given, third.getId());
    // The ids are compared with each other and not with fixed numbers, because other tests in the
    // same process may have advanced the counter already. The second request uses the short
    // constructor and must still take its turn.
    EXPECT_EQ(second.getId(), first.getId() + 1);
    EXPECT_EQ(third.getId(), second.getId() + 1);
    EXPECT_EQ(first.getType(), 1);
    // The short constructor takes no type, and the request then has type 0.
    EXPECT_EQ(second.getType(), 0);
    EXPECT_EQ(first.getCaption(), "htm://m25");
}

TEST_F(BusMessagesTest, AnExceptionWithoutTextKeepsNoText)
{
    CMsgException none(2, -1, nullptr);
    EXPECT_EQ(none.getText(), nullptr);
    std::string text = "FATAL ERROR! PLEASE RESTART MACHINE!";
    CMsgException some(2, -1, text.c_str());
    // Emptying the string shows that the message has its own copy. Had it kept the pointer from
    // c_str(), it would now see an empty text or dead memory.
    text.clear();
    EXPECT_STREQ(some.getText(), "FATAL ERROR! PLEASE RESTART MACHINE!");
}

TEST_F(BusMessagesTest, TheLastReleaseDeletesAMessageAndTheCarriedPartsWithIt)
{
    MMU::CRcPtr<FSAI::IReader> reader(new FSAI::CMemoryReader(std::string("abc")));
    MMU::CRcPtrConst<PCC::CCatalogEntry> entry(new PCC::CCatalogEntry("design.exp"));
    IMsg* message = new CountedKeyPressed(1);
    auto* load = new CMsgEbyLoadStitchData(reader, entry);
    // A new message starts without a reference, so one is taken before the release() below that
    // deletes it.
    load->addRef();
    EXPECT_EQ(load->getEntry()->getName(), "design.exp");
    message->addRef();
    message->addRef();
    // Two references were taken, so this first release must leave the object alive, with a live
    // count of 1. The second one deletes it, and the pointer must not be used after that.
    message->release();
    EXPECT_EQ(CountedKeyPressed::live.load(), 1);
    message->release();
    EXPECT_EQ(CountedKeyPressed::live.load(), 0);
    load->release();
    // The reader is held by the test alone again: reading still works.
    char bytes[3];
    EXPECT_EQ(reader->read(bytes, 3), 3);
    // Releasing a message that nobody holds must stop the process by the check in IMsg.cpp. The
    // block runs in a child process, so the trace controller of the test itself stays in place.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            CMsgTerminateSystem unreferenced;
            unreferenced.release();
        },
        "Assertion failed!.*IMsg.cpp");
}

TEST_F(BusMessagesTest, AllStitchesOfACombinationAreWalkedInOrder)
{
    MMU::CRcPtr<CSewCombinationStitches> combination(new CSewCombinationStitches(-1500, 2500));
    // Pattern p gets p segments, so pattern 0 is empty, and the walk has to step over it. The
    // local pointers give up their references at the end of each round, after which the parts live
    // on through the combination.
    for (std::uint16_t p = 0; p < 3; ++p) {
        MMU::CRcPtr<CSewPatternStitches> pattern(new CSewPatternStitches(p, 1));
        for (std::uint16_t s = 0; s < p; ++s) {
            MMU::CRcPtr<CSewSegmentStitches> segment(new CSewSegmentStitches(s, 2));
            // The fifth value is dx, so one segment adds 0 + 10 + 20 + 30 = 60. With 0 + 1 + 2 = 3
            // segments the sum is 180.
            for (std::int32_t i = 0; i < 4; ++i) segment->addStitch(CSewStitch{0, 1, 0, 0, 10 * i, -i});
            pattern->addSegment(segment.get());
        }
        combination->addPattern(pattern.get());
    }
    std::int32_t x = 0, y = 0;
    combination->getExtent(x, y);
    EXPECT_EQ(x, -1500);
    EXPECT_EQ(y, 2500);
    std::vector<std::uint16_t> patterns;
    std::int32_t stitches = 0, dx = 0;
    // At each level begin() gives null when there is nothing inside and the next call gives null
    // after the last element, so the three loops need no counts.
    for (auto* pattern = combination->begin(); pattern; pattern = combination->nextPattern(pattern)) {
        patterns.push_back(pattern->getFirstValue());
        for (auto* segment = pattern->begin(); segment; segment = pattern->nextSegment(segment)) {
            for (auto* stitch = segment->begin(); stitch; stitch = segment->nextStitch(stitch)) {
                ++stitches;
                dx += stitch->dx;
            }
        }
    }
    EXPECT_EQ(patterns, (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(stitches, 12);  // segments 0 + 1 + 2, of four stitches each
    EXPECT_EQ(dx, 3 * 60);
    MMU::CRcPtr<CSewSegmentStitches> empty(new CSewSegmentStitches(0, 0));
    EXPECT_EQ(empty->begin(), nullptr);
    // A stitch of another segment has no next one here.
    const CSewStitch* foreign = combination->nextPattern(combination->begin())->begin()->begin();
    EXPECT_EQ(empty->nextStitch(foreign), nullptr);
}
