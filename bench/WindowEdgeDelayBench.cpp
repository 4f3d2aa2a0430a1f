// Window notifications of the running drive at 1000 rpm: an emulated shaft turns on the
// emulator's 10 ms tick, the drive's encoder windows take its edges on thread "UMS", and a
// window receiver on thread "B" hears each entry into its window. The figure is the delay from
// the moment the emulator passes the window's first position to the receiver's handler, over
// 10 s (median and 99th percentile, in us), beside a plain hand-off of the same moment through
// a mutex and condition variable from the emulator's thread to thread "B". The same delay is
// also taken while a PC tool takes display snapshots, as fast as it can (argument 0) and 20 a
// second: each one a copy of a 480 x 272 display on a display thread "UI" and its snapshot
// reply deflated on the tool's own thread at the priority of the service's worker.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/CMsgPFETick.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IMachinePosition.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "machine/DSS/CDisplayCapture.h"
#include "machine/DSS/CDisplaySnapShot.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CWindowCB.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "platform/Registry.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "system/SYMI/IManagerCB.h"
#include "BenchFramework.h"
#include "BenchOwner.h"
#include "OnThread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRunTime = std::chrono::seconds(10);
constexpr std::int32_t kWindowStart = 0;

std::string attribute(const std::string& key, const std::string& type, const std::string& value)
{
    return "<e><Key>" + key + "</Key><Value v=\"Attribute\"><Type>" + type + "</Type><Value>" + value + "</Value></Value></e>";
}
std::string expression(const std::string& key, const std::string& type, const std::string& attributes, const std::string& nested = "")
{
    return "<e><Key>" + key + "</Key><Value v=\"" + type + "\"><Attributes>" + attributes + "</Attributes><Expressions>" + nested +
           "</Expressions></Value></e>\n";
}
std::string constant(const std::string& key, const std::string& value)
{
    return expression(key, "ConstantExpression", attribute("Value", "Float", value));
}
std::string input(const std::string& pointId, const std::string& value)
{
    return expression(pointId, "DigitalInputPoint",
                      attribute("PointId", "String", pointId) + attribute("Description", "String", pointId) +
                          attribute("RangeMin", "UnsignedInteger", "0") +
                          attribute("RangeMax", "UnsignedInteger", "2000"),
                      constant("Value", value));
}

// A shaft at 1000 rpm on an encoder of 144 positions.
std::string shaftNamespace()
{
    const std::string rotor = expression("Rotor", "Rotor", attribute("InitialValue", "Float", "0"), constant("Input", "16.666666666666668"));
    const std::string counts =
        expression("Value", "FloatingToDigitalConversion", "",
                   expression("FloatingValue", "ExpressionReference", attribute("ReferencedExpression", "Reference", "Rotor")) +
                       constant("Denominator", "144"));
    return "<root><ExpressionNamespace ID=\"1\" VERSION=\"0\"><Expressions>\n" + rotor +
           expression("IO_MachinePosition", "MachinePositionInputPoint",
                      attribute("Description", "String", "shaft") + attribute("RangeMin", "UnsignedInteger", "0") +
                          attribute("RangeMax", "UnsignedInteger", "143"),
                      counts) +
           input("diSpeed2", "1000") + input("diUmsAbDirection", "1") + "</Expressions></ExpressionNamespace></root>";
}

std::string windowConfiguration()
{
    return "<root><UMS_WindowEncoderManager ID=\"1\" VERSION=\"1\"><EncoderSize>144 </EncoderSize><ReactionTimeUs>2300 </ReactionTimeUs>"
           "<Windows><e><Key>BENCH_Window</Key><Value v=\"UMS_Window2Encoder\"><Start>0 </Start><Stop>7 </Stop></Value></e>"
           "</Windows></UMS_WindowEncoderManager></root>";
}

std::int32_t microsecondsSince(OSSI::TimeStamp start)
{
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    return OSSI::IOSServiceMGR::getElapsedMicroseconds(start, now);
}

// The emulator's tick, sent on its thread every 10 ms of the framework.
class TickPump : public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    void receive(const MSGI::CMsgTimer&) override { m_ticker.send(); }

private:
    PFE::CMsgPFETick::CMsgPFETickSender m_ticker;
};

// Stamps each arrival at the window's first position (forward) before the drive hears of it,
// and hands the stamp to a plain waiter when one waits.
class EdgeStamp : public IOPI::IInterruptCB {
public:
    explicit EdgeStamp(IOPI::IInterruptCB& drive) : m_drive(drive) {}
    void onPositionReached(std::int32_t position, bool forward) override
    {
        if (position == kWindowStart && forward) {
            OSSI::TimeStamp now = 0;
            OSSI::IOSServiceMGR::getTimeStamp(now);
            last.store(now);
            {
                std::lock_guard lock(mutex);
                handed = now;
                ++count;
            }
            changed.notify_one();
        }
        m_drive.onPositionReached(position, forward);
    }
    void onInterrupt() override {}

    std::atomic<OSSI::TimeStamp> last{0};
    std::mutex mutex;
    std::condition_variable changed;
    OSSI::TimeStamp handed = 0;
    std::uint64_t count = 0;

private:
    IOPI::IInterruptCB& m_drive;
};

class Watcher : public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
public:
    explicit Watcher(EdgeStamp& stamp) : m_stamp(stamp) {}
    void receive(const UMSI::CMsgUMSPositionWindowReached& m) override
    {
        if (m.getInWindow() && m_stamp.last.load() != 0) delays.push_back(microsecondsSince(m_stamp.last.load()));
    }
    std::vector<std::int32_t> delays;

private:
    EdgeStamp& m_stamp;
};

// Keeps the window followed (its edges marked) without a receiver.
class Follower : public UMS::CWindowCB {
public:
    void onWindow(const std::string&, bool, std::int32_t, std::int32_t, UMSI::CWindow2ReceiverList*) override {}
};

struct IgnoredStep : SYMI::IManagerCB {
    void stepDone() override {}
    void fatalError() override {}
};

// The framework on its real tick, the emulated shaft on "PFE", the encoder windows on "UMS"
// and thread "B" for the receiver.
class System : public BenchFramework {
public:
    System()
    {
        host::setRegistryFile(std::filesystem::temp_directory_path() / ("qel-bench-registry-" + std::to_string(::getpid())));
        MSGI::CTimerCBMgr::initialize();
        IOPMgr::CIOPointMGR::create();
        for (BenchOwner* owner : {&pfe, &ums, &b, &ui}) THM::CThreadMgr::instance().registerThreadOwner(owner);
        onUi = std::make_unique<OnThread>(ui.getThread());
        onPfe = std::make_unique<OnThread>(pfe.getThread());
        onUms = std::make_unique<OnThread>(ums.getThread());
        onB = std::make_unique<OnThread>(b.getThread());
        onPfe->run([this] {
            space = std::make_unique<PFE::CExpressionNamespace>();
            loaded = space->loadText(shaftNamespace(), "bench") && space->initialize();
        });
        if (!loaded) return;
        MSGI::IMsgChannel::startMessaging();
        onUms->run([this] {
            windows = std::make_unique<UMS::CWindowEncoderManager>(ums.getThread());
            const std::string text = windowConfiguration();
            SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
            SERI::CXMLENV2ObjStreamer streamer(&reader);
            streamer.streamComplexType(*windows);
            windows->initialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&step)));
            position = IOPI::IMachinePosition::fromIOPoint(IOPI::IIOPointMGR::getInstance()->getIOPoint("IO_MachinePosition"));
            stamp = std::make_unique<EdgeStamp>(*windows);
            position->setInterruptCB(stamp.get());
        });
        onPfe->run([this] {
            pump = std::make_unique<TickPump>();
            pump->startPeriodic(10);
        });
    }
    ~System()
    {
        onPfe->run([this] { pump.reset(); });
        onUms->run([this] {
            if (position != nullptr) position->setInterruptCB(windows.get());
            windows.reset();
        });
        onPfe->run([this] { space.reset(); });
        MSGI::IMsgChannel::resetMessaging();
        for (BenchOwner* owner : {&pfe, &ums, &b, &ui}) THM::CThreadMgr::instance().unregisterThreadOwner(owner);
        IOPMgr::CIOPointMGR::destroy();
        std::error_code ec;
        std::filesystem::remove(host::currentUserRegistry().file(), ec);
    }

    BenchOwner pfe{"PFE"};
    BenchOwner ums{"UMS"};
    BenchOwner b{"B"};
    BenchOwner ui{"UI"};
    std::unique_ptr<OnThread> onPfe;
    std::unique_ptr<OnThread> onUms;
    std::unique_ptr<OnThread> onB;
    std::unique_ptr<OnThread> onUi;
    std::unique_ptr<PFE::CExpressionNamespace> space;
    std::unique_ptr<UMS::CWindowEncoderManager> windows;
    std::unique_ptr<EdgeStamp> stamp;
    std::unique_ptr<TickPump> pump;
    IOPI::IMachinePosition* position = nullptr;
    IgnoredStep step;
    bool loaded = false;
};

void report(benchmark::State& state, std::vector<std::int32_t> delays)
{
    if (delays.empty()) {
        state.SkipWithError("no window entry was seen");
        return;
    }
    std::sort(delays.begin(), delays.end());
    state.counters["entries"] = static_cast<double>(delays.size());
    state.counters["median_us"] = delays[delays.size() / 2];
    state.counters["p99_us"] = delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
    state.counters["max_us"] = delays.back();
}

// A display of 480 x 272 in the 32-bit format: buttons of flat colours with a few darker
// pixels of text in each.
std::vector<std::uint32_t> displayPixels()
{
    std::vector<std::uint32_t> pixels(480 * 272);
    for (int y = 0; y < 272; ++y) {
        for (int x = 0; x < 480; ++x) {
            const std::uint32_t button = std::uint32_t((x / 56) * 37 + (y / 67) * 91);
            const bool text = (x % 56) > 12 && (x % 56) < 44 && (y % 67) > 28 && (y % 67) < 38 && ((x * 7 + y * 3) % 5) == 0;
            pixels[std::size_t(y) * 480 + x] = text ? 0x202020u : (0x808080u + (button * 0x010305u & 0x3F3F3Fu));
        }
    }
    return pixels;
}

// A PC tool that takes snapshots, at the rate (0: as fast as it can) until it is destroyed.
class SnapshotTool {
public:
    SnapshotTool(OnThread& display, int perSecond) : m_display(display), m_pixels(displayPixels())
    {
        m_thread = std::thread([this, perSecond] {
            DSS::CDisplaySnapShot::yieldToTheMachine();
            auto next = Clock::now();
            while (!m_end.load()) {
                DSS::CDisplayImage image;
                m_display.run([&] {
                    image.bitsPerPixel = 32;
                    image.width = 480;
                    image.height = 272;
                    const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_pixels.data());
                    image.pixels.assign(bytes, bytes + m_pixels.size() * 4);
                });
                benchmark::DoNotOptimize(DSS::CDisplaySnapShot::snapshotReply(image).size());
                ++taken;
                if (perSecond > 0) {
                    next += std::chrono::microseconds(1'000'000 / perSecond);
                    std::this_thread::sleep_until(next);
                }
            }
        });
    }
    ~SnapshotTool()
    {
        m_end.store(true);
        m_thread.join();
    }
    std::atomic<std::int64_t> taken{0};

private:
    OnThread& m_display;
    std::vector<std::uint32_t> m_pixels;
    std::atomic<bool> m_end{false};
    std::thread m_thread;
};

void BM_WindowEntryToReceiver(benchmark::State& state)
{
    System system;
    if (!system.loaded) {
        state.SkipWithError("the shaft's namespace did not load");
        return;
    }
    // The range 0 has no tool; else the tool's rate, -1 as fast as it can.
    std::unique_ptr<SnapshotTool> tool;
    if (state.range(0) != 0) tool = std::make_unique<SnapshotTool>(*system.onUi, state.range(0) < 0 ? 0 : int(state.range(0)));
    const auto began = Clock::now();
    Watcher* watcher = nullptr;
    system.onB->run([&] {
        watcher = new Watcher(*system.stamp);
        watcher->registerWindow("BENCH_Window", 0);
    });
    for (auto _ : state) std::this_thread::sleep_for(kRunTime);
    if (tool) {
        state.counters["snapshots_per_second"] = double(tool->taken.load()) / std::chrono::duration<double>(Clock::now() - began).count();
        tool.reset();
    }
    std::vector<std::int32_t> delays;
    system.onB->run([&] {
        delays = watcher->delays;
        delete watcher;
    });
    report(state, std::move(delays));
}
BENCHMARK(BM_WindowEntryToReceiver)->ArgName("snapshots")->Arg(0)->Arg(20)->Arg(-1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same moment handed to thread "B" waiting on a condition variable.
void BM_PlainConditionVariableHandOff(benchmark::State& state)
{
    System system;
    if (!system.loaded) {
        state.SkipWithError("the shaft's namespace did not load");
        return;
    }
    Follower follower;
    system.onUms->run([&] {
        follower.setManager(system.windows.get());
        follower.registerWindow("BENCH_Window", true, false);
    });
    std::vector<std::int32_t> delays;
    for (auto _ : state) {
        system.onB->run([&] {
            EdgeStamp& stamp = *system.stamp;
            const auto end = Clock::now() + kRunTime;
            std::unique_lock lock(stamp.mutex);
            std::uint64_t seen = stamp.count;
            while (Clock::now() < end) {
                if (!stamp.changed.wait_until(lock, end, [&] { return stamp.count != seen; })) break;
                seen = stamp.count;
                delays.push_back(microsecondsSince(stamp.handed));
            }
        });
    }
    system.onUms->run([&] { follower.registerWindow("BENCH_Window", false, false); });
    report(state, std::move(delays));
}
BENCHMARK(BM_PlainConditionVariableHandOff)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
