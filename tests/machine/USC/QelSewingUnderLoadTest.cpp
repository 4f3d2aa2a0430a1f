// Sewing on a busy host with the thread watchdog as shipped: while the pedal holds a seam, a PC
// tool stores a big file over the data exchange and fetches display snapshots, and twice as
// many spinning processes as the test may use cores compete with qel. The seam goes on, no
// thread misses its deadline and nothing goes fatal.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SewingRoad.h"
#include "machine/ADX/AdxTesting.h"

namespace {

using namespace sewing_road;

constexpr std::uint8_t kSnapShotId = 85;
constexpr int kSnapShots = 50;
// The biggest file a store takes.
constexpr std::size_t kStoreBytes = 15u << 20;

// The cores this process may run on.
int usableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 2;
}

// Processes that only spin, two for every usable core; killed at the end.
class BusyHost {
public:
    BusyHost()
    {
        for (int i = 0; i < 2 * usableCores(); ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long spins = 0;
                for (;;) {
                    spins = spins + 1;
                }
            }
            if (pid > 0) m_children.push_back(pid);
        }
    }
    ~BusyHost()
    {
        for (const pid_t pid : m_children) kill(pid, SIGKILL);
        for (const pid_t pid : m_children) waitpid(pid, nullptr, 0);
    }
    std::size_t size() const { return m_children.size(); }

private:
    std::vector<pid_t> m_children;
};

std::string storeRequest()
{
    std::string bytes(kStoreBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) >> 3);
    const std::string content = ADX::makeContent("StoreFile", ADX::CBody().text("Path", "MyDesign/LOAD.EXP"));
    return ADX::frameHeader(content.size() + bytes.size()) + content + bytes;
}

class QelSewingUnderLoadTest : public SewingRoad {};

}  // namespace

TEST_F(QelSewingUnderLoadTest, TheSeamGoesOnWhileAToolStoresAndTakesSnapshotsOnABusyHost)
{
    // A host that is busy already only adds to the test's own load: a thread that waits for its
    // turn has not hung.
    watchThreads = true;
    ASSERT_NO_FATAL_FAILURE(startSewing());
    ASSERT_TRUE(client.awaitAnnounced({kSnapShotId}, true)) << qel->output();
    drop();
    ASSERT_TRUE(setItem("FootControlSensor", 140));
    ASSERT_NE(next("CMsgUSCState", {"Started"}, "Started=1"), "") << qel->output();
    const std::size_t sewing = qel->output().size();

    std::vector<std::string> road;
    int snapshots = 0;
    std::optional<adx_testing::Reply> stored;
    {
        const BusyHost busy;
        ASSERT_GT(busy.size(), 0u);
        ASSERT_TRUE(client.sendMessage(adx_testing::kId, storeRequest()));
        const std::string snapshot(4, '\0');
        for (int i = 0; i < kSnapShots; ++i) ASSERT_TRUE(client.sendMonitorMessage(kSnapShotId, snapshot));
        const auto deadline = std::chrono::steady_clock::now() + 240s;
        while ((!stored || snapshots < kSnapShots) && std::chrono::steady_clock::now() < deadline && !client.waitClosed(0ms)) {
            if (const auto message = client.readMessage(20ms)) {
                if (message->first == kGateway) road.push_back(message->second);
                if (message->first == adx_testing::kId) {
                    const adx_testing::Reply reply = adx_testing::parseFrame(message->second);
                    if (reply.name == "Status") stored = reply;
                    // A notification of the machine's is acknowledged.
                    else ASSERT_TRUE(client.sendMessage(adx_testing::kId, adx_testing::acknowledge(true)));
                }
            }
            while (const auto picture = client.readMonitorMessage(1ms)) {
                if (picture->first != kSnapShotId) continue;
                // 32 bits a pixel, 480 x 272.
                EXPECT_EQ(picture->second.substr(0, 6), std::string("\x02\x20\xE0\x01\x10\x01", 6));
                ++snapshots;
            }
        }
    }
    ASSERT_TRUE(stored.has_value()) << qel->output().substr(sewing);
    EXPECT_EQ(stored->value("Result"), "true") << stored->integer("Message");
    EXPECT_EQ(snapshots, kSnapShots);
    // The seam ran through: no stop, no refused or replaced move.
    for (const std::string& message : road) {
        if (message.rfind("<CMsgUSCState ", 0) == 0) {
            EXPECT_EQ(field(message, "Started"), "1") << message;
        } else if (message.rfind("<CMsgUMSResult ", 0) == 0) {
            EXPECT_NE(field(message, "State"), "-1") << message;
        } else if (message.rfind("<CMsgUSSState ", 0) == 0) {
            EXPECT_EQ(field(message, "Active"), "1") << message;
        }
    }
    const std::string during = qel->output().substr(sewing);
    for (const char* fault : {"missed his deadline", "DeadlineMissed", "No Retrigger possible", "Fatal Error", "/FatalError/", "Out Of Memory"}) {
        EXPECT_EQ(during.find(fault), std::string::npos) << fault << "\n" << during;
    }
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=0"), "") << qel->output().substr(sewing);
    // On a host this busy a window receiver may fall a message behind the shaft, which the
    // window registry says with its pending list; the seam's own checks above still hold.
    shutDown({"There are more Messages Pending than Receivers registered on ", "UMSI/Error/Out> "});
}
