// The stand-in of the sewing-pattern control on a real bus: it loads, inserts, replaces,
// removes and saves, answers each change with the stitches, and refuses an entry it cannot
// read without a change and without an answer.
#include "messaging/BusTesting.h"

#include "interfaces/SWCI/SewingPatternMessages.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "persistence/FSAI/CMemoryReader.h"
#include "persistence/FSAI/IWriter.h"
#include "ui/UICSew/CSewPatternControlStandIn.h"
#include "ui/UICSew/CStitchPoint.h"
#include "ui/UICSew/CUSPReader.h"

namespace {

using UICSew::CSewPatternControlStandIn;

// Keeps every stitch message: whether it is new and the number of patterns.
class StitchListener : public MSBI::CMsgHandler {
public:
    StitchListener() { setAccepting(MSBI::kMsgSewStitchSnapShot, true); }
    // Called in this destructor's body, while the mutex, the condition and the list still exist;
    // by the time a base destructor ran they would be gone.
    ~StitchListener() override { unsubscribeOnDestruction(); }
    std::string getName() const override { return "StitchListener"; }
    void onMsgSewStitchSnapShot(const MSBI::CMsgSewStitchSnapShot& message) override
    {
        // Counted before the lock is taken. A combination without patterns gives no first pattern,
        // so the loop ends at once with 0.
        int count = 0;
        for (const MSBI::CSewPatternStitches* p = message.getStitches()->begin(); p != nullptr;
             p = message.getStitches()->nextPattern(p)) {
            ++count;
        }
        std::lock_guard lock(m_mutex);
        m_answers.emplace_back(message.isNewCombination(), count);
        m_changed.notify_all();
    }
    // The answers once there are n of them (what there is after the limit).
    std::vector<std::pair<bool, int>> await(std::size_t n)
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested under the lock before any waiting, so answers that came before
        // the call count too. After the limit a shorter list goes back and the caller's comparison
        // fails.
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_answers.size() >= n; });
        return m_answers;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // In order of arrival, guarded by m_mutex.
    std::vector<std::pair<bool, int>> m_answers;
};

class StringWriter : public FSAI::IWriter {
public:
    std::int32_t getPosition() override { return std::int32_t(text.size()); }
    bool isGood() const override { return true; }
    bool seek(std::int32_t, std::int32_t) override { return false; }
    std::int32_t write(const void* data, std::int32_t count) override
    {
        // The count must not be negative: the cast would make a huge length of it.
        text.append(static_cast<const char*>(data), std::size_t(count));
        return count;
    }
    void discard() override {}
    bool close() override { return true; }
    std::string text;
};

MMU::CRcPtr<FSAI::IReader> entry(const std::string& text)
{
    // A new reader for each call, so the same text can be loaded more than once from its start.
    return MMU::CRcPtr<FSAI::IReader>(new FSAI::CMemoryReader(text));
}

// The first pattern has two stitches and the second has one, which tells them apart after the
// changes.
const std::string kTwoPatterns = "pattern 1 4 segment 0 1 stitch 0 0 stitch 1500 500 pattern 1 4 segment 0 2 stitch 0 500";
const std::string kOnePattern = "combination 0 0 pattern 1 29 segment 3 1 stitch 100 100";

class CombinationStandInTest : public bus_testing::BusTest {};

TEST_F(CombinationStandInTest, LoadsChangesAndSavesTheCombinationAndAnswersEachChange)
{
    CSewPatternControlStandIn standIn;
    StitchListener listener;
    ASSERT_TRUE(standIn.subscribe(5));
    ASSERT_TRUE(listener.subscribe(5));
    bus->send(new MSBI::CMsgSewLoadNewCombination(entry(kTwoPatterns)));
    // Waits before the next change is sent, so the list can hold just this one answer.
    EXPECT_EQ(listener.await(1), (std::vector<std::pair<bool, int>>{{true, 2}}));
    bus->send(new MSBI::CMsgSewLoadAndInsertCombination(entry(kOnePattern), -1));
    bus->send(new MSBI::CMsgSewLoadCombinationAndReplacePattern(entry(kTwoPatterns), 2));
    bus->send(new MSBI::CMsgSewRemovePatternFromCombination(0));
    // Beyond the end: nothing to remove, no answer.
    bus->send(new MSBI::CMsgSewRemovePatternFromCombination(9));
    // Outside input that cannot be read: traced, no change, no answer.
    bus->send(new MSBI::CMsgSewLoadNewCombination(entry("pattern x")));
    // A request without a reader is refused likewise; an answer to it would show up in the list
    // compared below.
    bus->send(new MSBI::CMsgSewLoadNewCombination(MSBI::CReaderPtr()));
    // The plain pointer is for reading the text afterwards; the counted pointer on the next line
    // keeps the writer alive until the test ends.
    auto* writer = new StringWriter;
    MMU::CRcPtr<FSAI::IWriter> held(writer);
    bus->send(new MSBI::CMsgSewSaveCombination(held));
    // -1 removes all patterns. The save has no answer in the list, so the answer to this later
    // request shows that the save is done and the text can be read.
    bus->send(new MSBI::CMsgSewRemovePatternFromCombination(-1));
    // The counts: 2 loaded, 2 + 1 = 3 after the insertion, 3 - 1 + 2 = 4 after one pattern gives
    // way to two, 3 after the removal, then 0.
    EXPECT_EQ(listener.await(5),
              (std::vector<std::pair<bool, int>>{{true, 2}, {true, 3}, {true, 4}, {true, 3}, {true, 0}}));
    CSewPatternControlStandIn::CEntry saved;
    ASSERT_TRUE(CSewPatternControlStandIn::parse(writer->text, saved)) << writer->text;
    ASSERT_EQ(saved.patterns.size(), 3u);
    EXPECT_EQ(saved.patterns[0].type, 4);
    EXPECT_EQ(saved.patterns[0].segments[0].stitches.size(), 2u);
    EXPECT_EQ(standIn.getPatternCount(), 0u);
    standIn.unsubscribe();
    listener.unsubscribe();
}

TEST_F(CombinationStandInTest, ALoadRequestOfTheSewingPatternInterfaceLoadsANewCombination)
{
    // Not subscribed to the bus here: the request comes in through the load receiver instead.
    CSewPatternControlStandIn standIn;
    StitchListener listener;
    ASSERT_TRUE(listener.subscribe(5));
    MSGI::IMsgChannel::startMessaging();
    messaging_testing::Worker sender = worker("SWC");
    std::unique_ptr<CSewPatternControlStandIn::CLoadReceiver> receiver;
    sender.run([&] {
        // The receiver must exist before the request is sent, so both happen in this order in one
        // job of the worker.
        receiver = std::make_unique<CSewPatternControlStandIn::CLoadReceiver>(&standIn);
        SWCI::CMsgSWCLoadNewCombination::CMsgSWCLoadNewCombinationSender().send(entry(kOnePattern));
    });
    EXPECT_EQ(listener.await(1), (std::vector<std::pair<bool, int>>{{true, 1}}));
    sender.run([&] { receiver.reset(); });
    listener.unsubscribe();
}

TEST_F(CombinationStandInTest, AStitchProgramIsReadAsOnePatternOfItsMoves)
{
    // Beyond the needle swing: the feed moves with the third point, split into parts.
    UICSew::CStitchPoint* chain = new UICSew::CStitchPoint(0, 0);
    chain->next = new UICSew::CStitchPoint(2000, 1000);
    chain->next->next = new UICSew::CStitchPoint(-500, 3000);
    chain->next->next->feedX = -1500;
    const std::string text = UICSew::CUSPReader::buildDocument(chain, 3);
    // The document is a text of its own, so the points can go before it is parsed.
    UICSew::CStitchPoint::freeChain(chain);
    CSewPatternControlStandIn::CEntry read;
    ASSERT_TRUE(CSewPatternControlStandIn::parseStitchProgram(text, read)) << text;
    ASSERT_EQ(read.patterns.size(), 1u);
    ASSERT_EQ(read.patterns[0].segments.size(), 1u);
    // Each move with its feed, the feed-only parts and the closing return among them.
    std::int32_t x = 0, y = 0;
    for (const auto& [dx, dy] : read.patterns[0].segments[0].stitches) {
        x += dx;
        y += dy;
    }
    // The stitches are moves, not positions: y goes 0, 1000, 3000, so the moves 1000 and 2000 add
    // up to 3000, where the positions would give 4000.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 3000)) << "back at the first point's x";
    // The move from the first point at 0, 0, hence equal to the second point's position.
    EXPECT_EQ(read.patterns[0].segments[0].stitches[1], std::make_pair(2000, 1000));
    // A malformed number or no actions at all: refused.
    std::string bad = text;
    // Overwrites the first character after the first X tag, which is three characters long; the
    // rest of the document stays readable.
    bad.replace(bad.find("<X>") + 3, 1, "z");
    EXPECT_FALSE(CSewPatternControlStandIn::parseStitchProgram(bad, read));
    EXPECT_FALSE(CSewPatternControlStandIn::parseStitchProgram("<root><ElementTreePacker></ElementTreePacker></root>", read));
}

TEST_F(CombinationStandInTest, EntriesOutsideTheLimitsAreRefused)
{
    CSewPatternControlStandIn::CEntry read;
    // In turn: a stitch and a segment without a pattern, a zero in the pattern's first and in the
    // segment's second number, a stitch without a segment, a stitch with one number, a number
    // beyond 32 bits and an unknown word.
    for (const char* text : {"stitch 1 2", "segment 0 1", "pattern 0 4", "pattern 1 4 segment 0 0", "pattern 1 4 stitch 1 2",
                             "pattern 1 4 segment 0 1 stitch 1", "combination 1 99999999999", "sew 1 2"}) {
        EXPECT_FALSE(CSewPatternControlStandIn::parse(text, read)) << text;
    }
    std::string seventyOne;
    for (int i = 0; i < 71; ++i) seventyOne += "pattern 1 4 ";
    EXPECT_FALSE(CSewPatternControlStandIn::parse(seventyOne, read));
    // An empty text, unlike a stitch program without actions, is a valid entry with no patterns,
    // and nothing of the refused texts may remain in the result.
    EXPECT_TRUE(CSewPatternControlStandIn::parse("", read));
    EXPECT_TRUE(read.patterns.empty());
}

}  // namespace
