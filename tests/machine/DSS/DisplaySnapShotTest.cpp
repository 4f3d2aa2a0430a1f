// The display snapshot service on a protocol double: the probe, a snapshot whose stream
// inflates to the frame taken on the window thread, the reply without a display, a click
// mapped through the display thing, requests it does not answer, and the priorities of the
// worker and of its compression.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <atomic>
#include <thread>

#include "DssTesting.h"
#include "interfaces/PDCI/PointingMessages.h"
#include "io/IOPI/IReservedPoints.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "machine/DSS/CBelowTheMachine.h"
#include "machine/DSS/CDisplayCapture.h"
#include "machine/DSS/CDisplaySnapShot.h"
#include "messaging/SPDI/CSpdWriter.h"
#include "platform/Thread.h"
#include "platform/peg/L32Screen.h"
#include "system/TraceTesting.h"
#include "ui/UITesting.h"
#include "ui/UUII/CUUIDisplayWindow.h"
#include "support/FakeDisplayManagers.h"
#include "ui/UUII/IUUIMGR.h"

namespace {

using DSS::CDisplaySnapShot;
using PDCI::CMsgPDCPointingStateChanged;
using trace_testing::Bytes;

constexpr std::uint8_t kId = CDisplaySnapShot::protocolId;

using WindowManager = testing_support::FakeWindowManager;
using UIManager = testing_support::FakeUIManager;

class DisplaySnapShotTest : public ui_testing::WindowThreadTest {
protected:
    void SetUp() override
    {
        WindowThreadTest::SetUp();
        CMsgPDCPointingStateChanged::resetState();
        thread_manager_testing::Owner& owner = registered("DSS", 24);
        dss = &make<thread_manager_testing::OnThread>(owner.getThread());
        ui = std::make_unique<UIManager>();
        ui->setWindowManager(&windows);
        display = std::make_unique<UUII::CUUIDisplayWindow>(ui.get());
        onDss([&] {
            service = new CDisplaySnapShot(owner.getThread());
            ASSERT_TRUE(service->open(display.get(), protocol));
            ASSERT_TRUE(service->startBehavior());
        });
        // A screen with a pattern, and the display thing at (100, 50) on it.
        for (int y = 0; y <= screen.Bounds().wBottom; ++y) {
            for (int x = 0; x <= screen.Bounds().wRight; ++x) screen.GetDrawingRow(y)[x] = COLORVAL(x * 7919u + y * 104729u);
        }
        onWindowThread([&] { PegThing::SetScreenPtr(&screen); });
    }
    void TearDown() override
    {
        onDss([&] {
            delete service;
            pointer.reset();
        });
        onWindowThread([&] { PegThing::SetScreenPtr(nullptr); });
        display.reset();
        ui.reset();
        CMsgPDCPointingStateChanged::resetState();
        WindowThreadTest::TearDown();
    }
    void onDss(std::function<void()> code) { ASSERT_TRUE(dss->run(std::move(code))); }
    // The replies to one request (waits for at least `count` of them).
    std::vector<std::string> ask(const std::string& request, std::size_t count = 1)
    {
        protocol.deliver(kId, request);
        EXPECT_TRUE(protocol.waitForSent(kId, count));
        onDss([] {});  // the service has finished with the request
        return protocol.takeSent(kId);
    }

    trace_testing::SerialProtocolDouble protocol;
    std::unique_ptr<UIManager> ui;
    std::unique_ptr<UUII::CUUIDisplayWindow> display;
    WindowManager windows;
    L32Screen screen{PegRect(0, 0, 479, 271)};
    PegThing thing{PegRect(100, 50, 299, 149)};
    thread_manager_testing::OnThread* dss = nullptr;
    CDisplaySnapShot* service = nullptr;
    std::unique_ptr<ui_testing::Pointer> pointer;
};

TEST_F(DisplaySnapShotTest, TheProbeAndAnswersWithoutADisplay)
{
    EXPECT_EQ(ask(Bytes().ul(2)), (std::vector<std::string>{std::string("\x00\x01\x00\x00", 4)}));
    // No display thing, no graphic screen: width 0, height 0 and 1.
    EXPECT_EQ(ask(Bytes().ul(0)), (std::vector<std::string>{std::string("\0\0\0\0\0\0\0\0\x01\0\0\0", 12)}));
}

TEST_F(DisplaySnapShotTest, UnknownAndTruncatedRequestsGetNoReply)
{
    for (const std::string& request : {std::string(Bytes().ul(7)), std::string("\x01\x00", 2),
                                       std::string(Bytes().ul(1).l(1).l(10))}) {
        protocol.deliver(kId, request);
        onDss([] {});
        EXPECT_TRUE(protocol.takeSent(kId).empty());
    }
    EXPECT_TRUE(lines.waitFor("DSS", "unknown command 7"));
    // The port still answers.
    EXPECT_EQ(ask(Bytes().ul(2)).size(), 1u);
}

TEST_F(DisplaySnapShotTest, ASnapshotInflatesToTheFrameOfTheDisplayThing)
{
    windows.display = &thing;
    const std::vector<std::string> replies = ask(Bytes().ul(0));
    ASSERT_EQ(replies.size(), 1u) << "one message";
    const std::string& reply = replies[0];
    ASSERT_GT(reply.size(), 10u);
    // Flags 0x02, 32 bits, 200 x 100, transparent colour 0.
    EXPECT_EQ(reply.substr(0, 10), std::string("\x02\x20\xC8\x00\x64\x00\x00\x00\x00\x00", 10));
    std::string frame;
    onWindowThread([&] {
        PegCapture capture;
        screen.Capture(&capture, thing.mClient);
        frame.assign(reinterpret_cast<const char*>(capture.Bitmap()->pStart), capture.Bitmap()->ByteSize());
    });
    const std::optional<std::string> pixels = dss_testing::inflated(reply.substr(10));
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->size(), 200u * 100u * 4u);
    EXPECT_TRUE(*pixels == frame);
}

// A graphic-screen point with a frame buffer of one byte a pixel.
class FrameBufferScreen : public IOPI::IGraphicScreen {
public:
    FrameBufferScreen(std::int32_t width, std::int32_t height)
        : width(width), height(height), pixels(static_cast<std::size_t>(width * height))
    {
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
    bool reserved1() override { return false; }
    bool reserved2() override { return false; }
    bool getFrameBuffer(const std::uint8_t*& data, std::int32_t& w, std::int32_t& h) override
    {
        data = pixels.data();
        w = width;
        h = height;
        return true;
    }
    const std::int32_t width;
    const std::int32_t height;
    std::vector<std::uint8_t> pixels;
};

// A port's writer that takes no raw byte (as a writer that cannot hold any more).
class WriterTakingNothing : public SPDI::CSpdWriter {
public:
    using CSpdWriter::CSpdWriter;
    int writeRaw(const void*, int) override { return 0; }
};

// Without a display thing the frame buffer of the graphic screen goes out in messages of 1024
// bytes after its size; a writer that takes none of them ends the reply with an Error and the
// service answers the next request.
TEST_F(DisplaySnapShotTest, TheFrameBufferGoesOutInPiecesAndAWriterThatTakesNothingEndsIt)
{
    const bool ownsPoints = IOPI::IIOPointMGR::getInstance() == nullptr;
    if (ownsPoints) IOPMgr::CIOPointMGR::create();
    FrameBufferScreen frames(41, 50);
    IOPI::IIOPointMGR::getInstance()->registerIOPoint("ioGraphicScreen", &frames);
    const std::string all(frames.pixels.begin(), frames.pixels.end());
    EXPECT_EQ(ask(Bytes().ul(0), 4),
              (std::vector<std::string>{std::string(Bytes().ul(41).ul(50).ul(1)), all.substr(0, 1024), all.substr(1024, 1024),
                                        all.substr(2048)}));
    protocol.makeWriter = [](SPDI::IProtokollPort& port) { return SPDI::CWriterPtr(new WriterTakingNothing(port)); };
    protocol.deliver(kId, Bytes().ul(0));
    EXPECT_TRUE(lines.waitFor("DSS", "Display snapshot cut short: the writer took no byte after 0 of 2050"));
    // The size went out before the pixels that were cut short.
    EXPECT_EQ(protocol.takeSent(kId), (std::vector<std::string>{std::string(Bytes().ul(41).ul(50).ul(1))}));
    protocol.makeWriter = nullptr;
    EXPECT_EQ(ask(Bytes().ul(2)), (std::vector<std::string>{std::string("\x00\x01\x00\x00", 4)}));
    IOPI::IIOPointMGR::getInstance()->unregisterIOPoint("ioGraphicScreen");
    if (ownsPoints) IOPMgr::CIOPointMGR::destroy();
}

// A port's writer that keeps the nice value of the thread that sends what it holds.
class WriterKeepingTheSendersNice : public SPDI::CSpdWriter {
public:
    WriterKeepingTheSendersNice(SPDI::IProtokollPort& port, std::atomic<int>& nice) : CSpdWriter(port), nice(nice) {}
    void flush() override
    {
        nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(host::currentThreadId()));
        CSpdWriter::flush();
    }
    std::atomic<int>& nice;
};

// The link's lock, which the machine's threads take too, is taken at their priority: a thread
// below them that a busy host does not run would hold them up. The compression, below them,
// still gives the display's frame.
TEST_F(DisplaySnapShotTest, TheReplyGoesOutAtTheMachinesPriority)
{
    windows.display = &thing;
    const int mine = ::getpriority(PRIO_PROCESS, static_cast<id_t>(host::currentThreadId()));
    ASSERT_LT(mine, 10) << "the test runs below the compression already";
    std::atomic<int> nice{-100};
    protocol.makeWriter = [&](SPDI::IProtokollPort& port) { return SPDI::CWriterPtr(new WriterKeepingTheSendersNice(port, nice)); };
    const std::vector<std::string> replies = ask(Bytes().ul(0));
    protocol.makeWriter = nullptr;
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(nice.load(), mine);
    const std::optional<std::string> pixels = dss_testing::inflated(replies[0].substr(10));
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->size(), 200u * 100u * 4u);
}

TEST(DisplaySnapShotReplyTest, ThePaletteFollowsThePixelsOnlyWhenItsFlagIsSet)
{
    DSS::CDisplayImage image;
    image.bitsPerPixel = 8;
    image.width = 2;
    image.height = 1;
    image.pixels = {3, 200};
    image.palette.assign(4 * 256, 0x11);
    for (const std::uint8_t flags : {std::uint8_t(0x02), std::uint8_t(0x82)}) {
        image.flags = flags;
        const std::string reply = CDisplaySnapShot::snapshotReply(image);
        ASSERT_GT(reply.size(), 10u);
        EXPECT_EQ(std::uint8_t(reply[0]), flags);
        const std::optional<std::string> stream = dss_testing::inflated(reply.substr(10));
        ASSERT_TRUE(stream.has_value());
        const std::string pixels("\x03\xC8", 2);
        EXPECT_EQ(*stream, (flags & 0x80) != 0 ? pixels + std::string(4 * 256, '\x11') : pixels) << int(flags);
    }
}

TEST_F(DisplaySnapShotTest, AClickIsPressAndReleaseThroughTheDisplayThing)
{
    onDss([&] { pointer = std::make_unique<ui_testing::Pointer>(); });
    windows.display = &thing;
    EXPECT_EQ(ask(Bytes().ul(1).l(1).l(10).l(20)), (std::vector<std::string>{std::string(4, '\0')}));
    ASSERT_TRUE(ui_testing::eventually([&] { return pointer->all().size() == 2; }));
    EXPECT_EQ(pointer->all(), (std::vector<std::array<std::int32_t, 4>>{{1, 1, 110, 70}, {0, 1, 110, 70}}));
    // Without a display thing the position stays as sent.
    windows.display = nullptr;
    ask(Bytes().ul(1).l(1).l(10).l(20));
    ASSERT_TRUE(ui_testing::eventually([&] { return pointer->all().size() == 4; }));
    EXPECT_EQ(pointer->all()[2], (std::array<std::int32_t, 4>{1, 1, 10, 20}));
    // A position at the end of the long range wraps to the 16 bits of the pointing message.
    windows.display = &thing;
    ask(Bytes().ul(1).l(1).l(INT32_MAX).l(INT32_MIN));
    ASSERT_TRUE(ui_testing::eventually([&] { return pointer->all().size() == 6; }));
    EXPECT_EQ(pointer->all()[4], (std::array<std::int32_t, 4>{1, 1, 99, 50}));
}

TEST_F(DisplaySnapShotTest, AWindowThreadThatDoesNotAnswerCountsAsNoDisplay)
{
    windows.display = &thing;
    std::mutex hold;
    std::unique_lock held(hold);
    ASSERT_TRUE(window->post([&] { std::lock_guard wait(hold); }));
    EXPECT_FALSE(DSS::CDisplayCapture::capture(display.get(), std::chrono::milliseconds(50)).has_value());
    held.unlock();
    EXPECT_TRUE(DSS::CDisplayCapture::capture(display.get()).has_value());
}

}  // namespace

// Jobs run one at a time on a thread of their own below the machine's threads; the caller keeps
// its priority and has each job's result when run returns.
TEST(DisplaySnapShotWorkerTest, TheCompressionRunsBelowTheMachineAndTheCallerWaitsForIt)
{
    const auto niceOf = [](host::ThreadId id) { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(id)); };
    const int mine = niceOf(host::currentThreadId());
    DSS::CBelowTheMachine below;
    std::vector<int> results;
    for (int i = 0; i < 3; ++i) {
        int nice = 0;
        host::ThreadId where = host::currentThreadId();
        below.run([&] {
            nice = niceOf(host::currentThreadId());
            where = host::currentThreadId();
            results.push_back(i);
        });
        EXPECT_EQ(nice, std::max(mine, 10));
        EXPECT_NE(where, host::currentThreadId());
    }
    EXPECT_EQ(results, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(niceOf(host::currentThreadId()), mine);
}

TEST(DisplaySnapShotWorkerTest, TheWorkerThreadYieldsToTheMachineAndTheOthersKeepTheirPriority)
{
    const auto niceOf = [](host::ThreadId id) { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(id)); };
    const int mine = niceOf(host::currentThreadId());
    int worker = 0;
    std::thread([&] {
        CDisplaySnapShot::yieldToTheMachine();
        worker = niceOf(host::currentThreadId());
    }).join();
    EXPECT_EQ(worker, std::max(mine, 10));
    EXPECT_EQ(niceOf(host::currentThreadId()), mine);
}
