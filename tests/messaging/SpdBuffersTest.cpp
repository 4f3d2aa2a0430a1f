// The message buffers kept for reuse: a big one comes back for the next big message, small
// ones and oversized ones are not kept, and what is kept stays within its bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messaging/SPDI/CSpdReader.h"
#include "messaging/SPDI/SpdBuffers.h"

namespace {

namespace SpdBuffers = SPDI::SpdBuffers;

// A string with exactly that room and one byte in it.
std::string withRoom(std::size_t capacity)
{
    std::string bytes;
    bytes.reserve(capacity);
    bytes = "x";
    return bytes;
}

// Starts from an empty store, whatever earlier tests left in it.
class SpdBuffersTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < SpdBuffers::keptBytes / SpdBuffers::smallest; ++i) SpdBuffers::take(SpdBuffers::smallest);
    }
};

TEST_F(SpdBuffersTest, ABigBufferGivenBackServesTheNextTakeEmpty)
{
    std::string given = withRoom(300007);
    const char* where = given.data();
    SpdBuffers::give(std::move(given));
    const std::string taken = SpdBuffers::take(300001);
    EXPECT_EQ(taken.data(), where);
    EXPECT_TRUE(taken.empty());
    // Gone from the store once taken.
    EXPECT_NE(SpdBuffers::take(300001).data(), where);
}

TEST_F(SpdBuffersTest, AReaderGivesItsMessageBufferBack)
{
    std::string message = withRoom(200003);
    const char* where = message.data();
    delete new SPDI::CSpdReader(std::move(message));
    EXPECT_EQ(SpdBuffers::take(200001).data(), where);
}

TEST_F(SpdBuffersTest, SmallAndOversizedBuffersAreNotKeptAndTheStoreIsBounded)
{
    SpdBuffers::give(withRoom(SpdBuffers::smallest - 1));
    // One not kept is freed, not left with its giver.
    std::string oversized = withRoom(SpdBuffers::keptBytes + 1);
    SpdBuffers::give(std::move(oversized));
    EXPECT_LT(oversized.capacity(), SpdBuffers::smallest);
    // Five of a quarter of the bound: the first four fill it, the fifth is freed.
    const std::size_t quarter = SpdBuffers::keptBytes / 4;
    std::vector<const char*> given;
    for (int i = 0; i < 5; ++i) {
        std::string buffer = withRoom(quarter);
        given.push_back(buffer.data());
        SpdBuffers::give(std::move(buffer));
    }
    std::vector<std::string> taken;
    int kept = 0;
    for (int i = 0; i < 5; ++i) {
        taken.push_back(SpdBuffers::take(quarter));
        for (int g = 0; g < 4; ++g) kept += taken.back().data() == given[g];
    }
    EXPECT_EQ(kept, 4);
}

}  // namespace
