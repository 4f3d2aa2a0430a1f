// What the small interface packages' messages carry: the audio sends, the combination's reader
// held by reference, the stitch regulator's answers and its latest range.
#include "commands/CommandTesting.h"

#include <memory>
#include <thread>

#include "interfaces/AODI/AudioOutputMessages.h"
#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "interfaces/SWCI/SewingPatternMessages.h"
#include "persistence/FSAI/CMemoryReader.h"

using namespace command_testing;

namespace {

// Sends the messages of three small interface packages and checks what arrives and how long it
// lives. Receivers with direct delivery record a message during its send, so the test can look at
// the result straight afterwards. The combination test follows a counted reader through sender and
// message to its deletion, and the range test watches the pool's free count to see which messages
// are still held.
class Player : public AODI::CMsgAODStartPlayingWaveFile::CMsgAODStartPlayingWaveFileReceiver {
public:
    Player() { setDirectDelivery(true); }
    void receive(const AODI::CMsgAODStartPlayingWaveFile& m) override
    {
        // Joins file, sound number and repeat count, so one string comparison covers all three and
        // shows which of them was left out.
        heard.push_back(m.getFileName() + "/" + std::to_string(m.getSoundEnum()) + "/" + std::to_string(m.getRepeat()));
    }
    std::vector<std::string> heard;
};

// Keeps the last combination message it was given, as a receiver's queue would.
class PatternControl : public SWCI::CMsgSWCLoadNewCombination::CMsgSWCLoadNewCombinationReceiver {
public:
    PatternControl() { setDirectDelivery(true); }
    // The counted pointer takes its own reference, so the message and the reader in it outlive the
    // send.
    void receive(const SWCI::CMsgSWCLoadNewCombination& m) override { kept = &m; }
    MMU::CRcPtrConst<SWCI::CMsgSWCLoadNewCombination> kept;
};

// Counts its deletion.
class WatchedReader : public FSAI::CMemoryReader {
public:
    WatchedReader(int& deleted) : CMemoryReader("combination"), m_deleted(deleted) {}
    ~WatchedReader() override { ++m_deleted; }

private:
    int& m_deleted;
};

class MessagePayloadsTest : public CommandTest {};

}  // namespace

TEST_F(MessagePayloadsTest, AFileOrANumberedSoundIsAskedFor)
{
    onScriptThread([] {
        Player player;
        AODI::CMsgAODStartPlayingWaveFile::CMsgAODStartPlayingWaveFileSender sender;
        // A numbered sound travels with an empty file name, which gives "/3/1"; a named file
        // travels with sound number 0, which gives ".../0/2".
        sender.sendSound(3, 1);
        sender.send("V:\\sounds\\beep.wav", 2);
        EXPECT_EQ(player.heard, (std::vector<std::string>{"/3/1", "V:\\sounds\\beep.wav/0/2"}));
    });
}

TEST_F(MessagePayloadsTest, TheCombinationsReaderLivesWhileTheSenderOrAMessageHoldsIt)
{
    int deleted = 0;
    std::unique_ptr<PatternControl> control;
    onScriptThread([&] { control = std::make_unique<PatternControl>(); });
    MMU::CRcPtr<FSAI::IReader> reader(new WatchedReader(deleted));
    onScriptThread([&] {
        SWCI::CMsgSWCLoadNewCombination::CMsgSWCLoadNewCombinationSender sender;
        sender.send(reader);
    });
    ASSERT_FALSE(control->kept.isNull());
    EXPECT_EQ(control->kept->getReader().get(), reader.get());
    // The sender is already gone, so dropping the message leaves the local pointer as the reader's
    // last holder: deleted stays 0 here and becomes 1 when that pointer is cleared.
    control->kept = nullptr;
    EXPECT_EQ(deleted, 0);
    reader = nullptr;
    EXPECT_EQ(deleted, 1);
    onScriptThread([&] { control.reset(); });
}

TEST_F(MessagePayloadsTest, AnAnswerCountsOnlyForItsRequestAndWhenDone)
{
    const ASLI::CMsgASLSewResult done(ASLI::CMsgASLSewResult::kDone, 41);
    const ASLI::CMsgASLSewResult notStarted(ASLI::CMsgASLSewResult::kNotDone, 41);
    EXPECT_TRUE(done.isDoneFor(41));
    EXPECT_FALSE(done.isDoneFor(42));
    EXPECT_FALSE(notStarted.isDoneFor(41));
}

TEST_F(MessagePayloadsTest, TheLastRangeIsKeptAndReadOnAnyThread)
{
    // The last message outlives a single test, so an earlier one in the same process may already
    // occupy a block. The free count then stays level, because the new message takes a block and
    // the replaced one returns its own.
    const bool fresh = ASLI::CMsgASLRange::getLastMessage().isNull();
    const std::uint32_t freeBefore = ASLI::CMsgASLRange::getPool().getFreeCount();
    onScriptThread([] {
        ASLI::CMsgASLRange::CMsgASLRangeSender sender;
        sender.send(std::uint32_t(1), std::uint32_t(6), 0.9F);
    });
    MMU::CRcPtrConst<ASLI::CMsgASLRange> seen;
    std::thread reader([&] { seen = ASLI::CMsgASLRange::getLastMessage(); });
    // The join comes before seen is read here, so the two threads never touch it at the same time.
    reader.join();
    ASSERT_FALSE(seen.isNull());
    EXPECT_EQ(seen->getStitchLengthMax(), 6u);
    EXPECT_EQ(seen->getStitchLengthResolution(), 0.9F);
    // The kept message holds one block of the pool until the next replaces it.
    if (fresh) {
        EXPECT_EQ(ASLI::CMsgASLRange::getPool().getFreeCount(), freeBefore - 1);
    }
    onScriptThread([] {
        ASLI::CMsgASLRange::CMsgASLRangeSender sender;
        sender.send(std::uint32_t(2), std::uint32_t(5), 0.5F);
    });
    EXPECT_EQ(ASLI::CMsgASLRange::getLastMessage()->getStitchLengthMin(), 2u);
    // The first message is now held by seen alone and still occupies its block. Starting fresh
    // from 10 free blocks, the count is 9 after the first send, 8 after the second, and 9 again
    // once seen lets go.
    seen = nullptr;
    EXPECT_EQ(ASLI::CMsgASLRange::getPool().getFreeCount(), freeBefore - (fresh ? 1 : 0));
}
